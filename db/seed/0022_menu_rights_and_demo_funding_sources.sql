-- The working year's menu and the update check need a right, as every other command does: an ordinary user
-- without a grant does not see them (the start-up still sets the year). Log-on, log-out and exit stay open
-- to all.
UPDATE kveth.menud SET baseright = 0, enabled = 0 WHERE id IN (108000, 108010, 113000);

-- The funding-source catalogue form keeps kveth.dmnkpk: the demo unit gets there the funding sources it
-- was given in kveth.dmnkp, so that the form shows them as the funding-source groups do.
INSERT INTO kveth.dmnkpk (ma_dv2, nam, ma_hieu, ten_hieu, chitiet)
SELECT ma_dv2, nam, ma_hieu, ten_hieu, chitiet
  FROM kveth.dmnkp
 WHERE ma_dv2 = 'DEMO'
ON CONFLICT DO NOTHING;
