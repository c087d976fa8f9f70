-- The consolidation sums the units' lines per line of a statement: without knowing that a line's ma_ct and
-- ma_hieu go together, the planner takes their product for the number of lines and sorts a million rows to
-- group what a small hash table holds.
CREATE STATISTICS kveth.b0tc_dong (ndistinct) ON ma_bc, ma_ct, ma_hieu FROM kveth.b0tc;
ANALYZE kveth.b0tc;
