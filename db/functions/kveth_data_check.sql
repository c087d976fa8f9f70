-- The data check of the stored financial statements (quarter 0) of a consolidating unit's subordinates.
-- Lines are named as the statement editors find them: B04TC by ma_ct, the others by ma_hieu; the B03a
-- statement (stored as B03TC) is named B03ATC.

-- The one evaluator of the cross-check rules (kveth.dmkiemtra) of a group: the data check (group KTSL) and
-- the check reports (KT99, KT107) read it alike.
CREATE OR REPLACE FUNCTION kveth.pkt_quytac(pnam integer, pma_dv2 text, pma_dv text, pnhom text)
RETURNS TABLE (ma_dv text, id bigint, ma_kt text, mo_ta text, ma_bc_trai text, ma_ct_trai text,
               ma_bc_phai text, ma_ct_phai text, ve_trai numeric, ve_phai numeric)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    -- the whole year's stored figures (quarter 0) that the group's rules name, summed per unit and line (and
    -- per unit and table for the table totals); a unit that has neither side is not checked, a missing side
    -- counts 0; one row per unit and failed rule. PL/pgSQL, so that the data check above the settlement
    -- tables in the load order can be created before them.
    RETURN QUERY
    WITH rule AS (
        SELECT r.* FROM kveth.dmkiemtra r WHERE r.nhom = pnhom),
    -- the figures the rules read: a line, or every line (ma_line NULL) for a table total
    need AS (
        SELECT r.bang_trai AS bang, r.ma_bc_trai AS ma_bc, r.ma_ct_trai AS ma_line, r.cot_trai AS cot FROM rule r
        UNION
        SELECT r.bang_phai, r.ma_bc_phai, CASE WHEN r.kieu = 'D' THEN r.ma_ct_phai END, r.cot_phai FROM rule r),
    unit AS (
        SELECT d.ma_hieu AS ma_dv FROM kveth.dmdv d
         WHERE d.ma_dv2 = pma_dv2 AND d.nam = pnam AND (pma_dv IS NULL OR d.ma_hieu = pma_dv)),
    -- the stored rows as (unit, table, report, line, column, amount); B04TC lines are named by ma_ct, the
    -- other statements' by ma_hieu, B03TC is B03ATC; part I by the template's ma_hieu, part II by item
    fig AS (
        SELECT b.ma_dv, 'b0tc'::text AS bang, CASE b.ma_bc WHEN 'B03TC' THEN 'B03ATC' ELSE b.ma_bc END AS ma_bc,
               CASE b.ma_bc WHEN 'B04TC' THEN b.ma_ct ELSE b.ma_hieu END AS ma_line, v.cot, v.so
          FROM kveth.b0tc b
         CROSS JOIN LATERAL (VALUES ('so_dau', coalesce(b.so_dau, 0)), ('so_cuoi', coalesce(b.so_cuoi, 0))) v(cot, so)
         WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0 AND (pma_dv IS NULL OR b.ma_dv = pma_dv)
           AND b.ma_bc IN ('B01TC', 'B02TC', 'B03TC', 'B04TC', 'B05TC')
           AND EXISTS (SELECT 1 FROM need n WHERE n.bang = 'b0tc'
                          AND n.ma_bc = CASE b.ma_bc WHEN 'B03TC' THEN 'B03ATC' ELSE b.ma_bc END
                          AND (n.ma_line IS NULL
                               OR n.ma_line = CASE b.ma_bc WHEN 'B04TC' THEN b.ma_ct ELSE b.ma_hieu END))
        UNION ALL
        SELECT p.ma_dv, p.bang, p.ma_bc, m.ma_hieu, v.cot, v.so
          FROM (SELECT 'b0qtp1'::text AS bang, b.ma_dv, b.ma_bc, b.ma_ct, b.tien, b.tien_dv FROM kveth.b0qtp1 b
                 WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0
                UNION ALL
                SELECT 'b014qtp1', b.ma_dv, b.ma_bc, b.ma_ct, b.tien, b.tien_dv FROM kveth.b014qtp1 b
                 WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0
                UNION ALL
                SELECT 'b018qtp1', b.ma_dv, b.ma_bc, b.ma_ct, b.tien, b.tien_dv FROM kveth.b018qtp1 b
                 WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0) p
          JOIN kveth.dmmaubc_d m ON m.ma_bc = p.ma_bc AND m.ma_ct = p.ma_ct
         CROSS JOIN LATERAL (VALUES ('tien', coalesce(p.tien, 0)), ('tien_dv', coalesce(p.tien_dv, 0))) v(cot, so)
         WHERE (pma_dv IS NULL OR p.ma_dv = pma_dv)
           AND EXISTS (SELECT 1 FROM need n WHERE n.bang = p.bang AND n.ma_bc = p.ma_bc
                          AND (n.ma_line IS NULL OR n.ma_line = m.ma_hieu))
        UNION ALL
        SELECT p.ma_dv, p.bang, p.ma_bc, p.muc, v.cot, v.so
          FROM (SELECT 'b0qtp2'::text AS bang, b.ma_dv, b.ma_bc, b.muc, b.tong_ps, b.tong_lk FROM kveth.b0qtp2 b
                 WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0
                UNION ALL
                SELECT 'b014qtp2', b.ma_dv, b.ma_bc, b.muc, b.tong_ps, b.tong_lk FROM kveth.b014qtp2 b
                 WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0
                UNION ALL
                SELECT 'b018qtp2', b.ma_dv, b.ma_bc, b.muc, b.tong_ps, b.tong_lk FROM kveth.b018qtp2 b
                 WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0) p
         CROSS JOIN LATERAL (VALUES ('tong_ps', coalesce(p.tong_ps, 0)), ('tong_lk', coalesce(p.tong_lk, 0))) v(cot, so)
         WHERE (pma_dv IS NULL OR p.ma_dv = pma_dv)
           AND EXISTS (SELECT 1 FROM need n WHERE n.bang = p.bang AND n.ma_bc = p.ma_bc
                          AND (n.ma_line IS NULL OR n.ma_line = p.muc))
        UNION ALL
        SELECT b.ma_dv, 'b06bh', b.ma_bc, b.ma_hieu, v.cot, v.so
          FROM kveth.b06bh b
         CROSS JOIN LATERAL (VALUES ('so_ps', coalesce(b.so_ps, 0)), ('so_lk', coalesce(b.so_lk, 0)),
                                    ('so_ps_dv', coalesce(b.so_ps_dv, 0))) v(cot, so)
         WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0 AND (pma_dv IS NULL OR b.ma_dv = pma_dv)
           AND EXISTS (SELECT 1 FROM need n WHERE n.bang = 'b06bh' AND n.ma_bc = b.ma_bc
                          AND (n.ma_line IS NULL OR n.ma_line = b.ma_hieu))),
    sums AS MATERIALIZED (
        SELECT f.ma_dv, f.bang, f.ma_bc, f.ma_line, f.cot, GROUPING(f.ma_line) AS tong, sum(f.so) AS so
          FROM fig f
         GROUP BY GROUPING SETS ((f.ma_dv, f.bang, f.ma_bc, f.ma_line, f.cot), (f.ma_dv, f.bang, f.ma_bc, f.cot))),
    line AS (SELECT * FROM sums s WHERE s.tong = 0 AND s.ma_line IS NOT NULL),
    total AS (SELECT * FROM sums s WHERE s.tong = 1),
    ruled AS (
        SELECT u.ma_dv, r.id, r.ma_kt, r.mo_ta, r.toan_tu, r.ma_bc_trai, r.ma_ct_trai, r.ma_bc_phai, r.ma_ct_phai,
               coalesce(lt.so, 0) AS ve_trai, coalesce(CASE r.kieu WHEN 'T' THEN tt.so ELSE rt.so END, 0) AS ve_phai
          FROM unit u CROSS JOIN rule r
          LEFT JOIN line lt ON lt.ma_dv = u.ma_dv AND lt.bang = r.bang_trai AND lt.ma_bc = r.ma_bc_trai
                           AND lt.ma_line = r.ma_ct_trai AND lt.cot = r.cot_trai
          LEFT JOIN line rt ON r.kieu = 'D' AND rt.ma_dv = u.ma_dv AND rt.bang = r.bang_phai
                           AND rt.ma_bc = r.ma_bc_phai AND rt.ma_line = r.ma_ct_phai AND rt.cot = r.cot_phai
          LEFT JOIN total tt ON r.kieu = 'T' AND tt.ma_dv = u.ma_dv AND tt.bang = r.bang_phai
                            AND tt.ma_bc = r.ma_bc_phai AND tt.cot = r.cot_phai
         WHERE lt.ma_dv IS NOT NULL OR rt.ma_dv IS NOT NULL OR tt.ma_dv IS NOT NULL)
    SELECT q.ma_dv::text, q.id, coalesce(q.ma_kt, q.id::text)::text, q.mo_ta::text, q.ma_bc_trai::text,
           q.ma_ct_trai::text, q.ma_bc_phai::text, q.ma_ct_phai::text, q.ve_trai, q.ve_phai
      FROM ruled q
     WHERE NOT CASE q.toan_tu WHEN '=' THEN q.ve_trai = q.ve_phai WHEN '<>' THEN q.ve_trai <> q.ve_phai
                              WHEN '<' THEN q.ve_trai < q.ve_phai WHEN '<=' THEN q.ve_trai <= q.ve_phai
                              WHEN '>' THEN q.ve_trai > q.ve_phai ELSE q.ve_trai >= q.ve_phai END;
END
$$;
COMMENT ON FUNCTION kveth.pkt_quytac(integer, text, text, text) IS
    'Các quy tắc kiểm tra chéo (dmkiemtra) của nhóm pnhom trên số liệu cả năm của các đơn vị cấp dưới (một đơn vị khi pma_dv khác NULL): dòng so với dòng (kieu D) hoặc dòng so với tổng cả bảng (kieu T); đơn vị không có số của cả hai vế không được kiểm tra; một dòng mỗi đơn vị và quy tắc không đạt';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.fn_kiemtra_bctc_th2_ext(pnam integer, pma_dv2 text, pma_dv text)
RETURNS TABLE (ma_dv text, mo_ta text, ve_trai numeric, ve_phai numeric, ma_dv2 text, ma_bc_trai text,
               ma_ct_trai text, ma_bc_phai text, ma_ct_phai text)
LANGUAGE sql STABLE AS $$
    -- every formula line against its formula, then the data check's own rules of dmkiemtra (group KTSL);
    -- one row per failed check
    WITH line AS (
        SELECT b.ma_dv, CASE b.ma_bc WHEN 'B03TC' THEN 'B03ATC' ELSE b.ma_bc END AS ma_bc,
               CASE b.ma_bc WHEN 'B04TC' THEN b.ma_ct ELSE b.ma_hieu END AS ma_line,
               b.ma_hieu, b.ma_ct, b.congthuc, coalesce(b.so_dau, 0) AS so_dau, coalesce(b.so_cuoi, 0) AS so_cuoi
          FROM kveth.b0tc b
         WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0 AND (pma_dv IS NULL OR b.ma_dv = pma_dv)
           AND b.ma_bc IN ('B01TC', 'B02TC', 'B03TC', 'B04TC', 'B05TC')
    ),
    term AS (
        SELECT l.ma_dv, l.ma_bc, l.ma_ct, l.ma_line, l.so_dau, l.so_cuoi, m[1] AS sign, btrim(m[2]) AS code
          FROM line l, regexp_matches(l.congthuc, '([+-])([^;+-]+);', 'g') AS m
         WHERE btrim(coalesce(l.congthuc, '')) <> ''
    ),
    computed AS (
        SELECT t.ma_dv, t.ma_bc, t.ma_ct, t.ma_line, t.so_dau, t.so_cuoi,
               coalesce(sum(CASE t.sign WHEN '-' THEN -s.so_dau ELSE s.so_dau END), 0) AS calc_dau,
               coalesce(sum(CASE t.sign WHEN '-' THEN -s.so_cuoi ELSE s.so_cuoi END), 0) AS calc_cuoi
          FROM term t
          LEFT JOIN line s ON s.ma_dv = t.ma_dv AND s.ma_bc = t.ma_bc AND s.ma_hieu = t.code
         GROUP BY t.ma_dv, t.ma_bc, t.ma_ct, t.ma_line, t.so_dau, t.so_cuoi
    )
    SELECT c.ma_dv::text, format('Báo cáo %s, dòng %s: số đầu năm khác số tính theo công thức', c.ma_bc, c.ma_line),
           c.so_dau, c.calc_dau, pma_dv2, c.ma_bc, c.ma_line, c.ma_bc, NULL::text
      FROM computed c WHERE c.so_dau <> c.calc_dau
    UNION ALL
    SELECT c.ma_dv::text, format('Báo cáo %s, dòng %s: số cuối năm khác số tính theo công thức', c.ma_bc, c.ma_line),
           c.so_cuoi, c.calc_cuoi, pma_dv2, c.ma_bc, c.ma_line, c.ma_bc, NULL::text
      FROM computed c WHERE c.so_cuoi <> c.calc_cuoi
    UNION ALL
    SELECT q.ma_dv, q.mo_ta, q.ve_trai, q.ve_phai, pma_dv2, q.ma_bc_trai, q.ma_ct_trai, q.ma_bc_phai, q.ma_ct_phai
      FROM kveth.pkt_quytac(pnam, pma_dv2, pma_dv, 'KTSL') q
$$;
COMMENT ON FUNCTION kveth.fn_kiemtra_bctc_th2_ext(integer, text, text) IS
    'Kiểm tra số liệu báo cáo tài chính cả năm của các đơn vị cấp dưới (một đơn vị khi pma_dv khác NULL): các dòng có công thức và các quy tắc dmkiemtra; một dòng mỗi kiểm tra không đạt';
