-- The data check of the stored financial statements (quarter 0) of a consolidating unit's subordinates.
-- Lines are named as the statement editors find them: B04TC by ma_ct, the others by ma_hieu; the B03a
-- statement (stored as B03TC) is named B03ATC.

-- @report-function
CREATE OR REPLACE FUNCTION kveth.fn_kiemtra_bctc_th2_ext(pnam integer, pma_dv2 text, pma_dv text)
RETURNS TABLE (ma_dv text, mo_ta text, ve_trai numeric, ve_phai numeric, ma_dv2 text, ma_bc_trai text,
               ma_ct_trai text, ma_bc_phai text, ma_ct_phai text)
LANGUAGE sql STABLE AS $$
    -- every formula line against its formula, then every rule of dmkiemtra; one row per failed check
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
    ),
    side AS (
        SELECT l.ma_dv, l.ma_bc, l.ma_line, sum(l.so_dau) AS so_dau, sum(l.so_cuoi) AS so_cuoi
          FROM line l WHERE l.ma_line IS NOT NULL GROUP BY l.ma_dv, l.ma_bc, l.ma_line
    ),
    unit AS (
        SELECT d.ma_hieu AS ma_dv FROM kveth.dmdv d
         WHERE d.ma_dv2 = pma_dv2 AND d.nam = pnam AND (pma_dv IS NULL OR d.ma_hieu = pma_dv)
    ),
    ruled AS (
        SELECT u.ma_dv, r.mo_ta, r.toan_tu, r.ma_bc_trai, r.ma_ct_trai, r.ma_bc_phai, r.ma_ct_phai,
               coalesce(CASE r.cot_trai WHEN 'so_dau' THEN lt.so_dau ELSE lt.so_cuoi END, 0) AS ve_trai,
               coalesce(CASE r.cot_phai WHEN 'so_dau' THEN rt.so_dau ELSE rt.so_cuoi END, 0) AS ve_phai
          FROM unit u CROSS JOIN kveth.dmkiemtra r
          LEFT JOIN side lt ON lt.ma_dv = u.ma_dv AND lt.ma_bc = r.ma_bc_trai AND lt.ma_line = r.ma_ct_trai
          LEFT JOIN side rt ON rt.ma_dv = u.ma_dv AND rt.ma_bc = r.ma_bc_phai AND rt.ma_line = r.ma_ct_phai
         WHERE lt.ma_dv IS NOT NULL OR rt.ma_dv IS NOT NULL
    )
    SELECT c.ma_dv::text, format('Báo cáo %s, dòng %s: số đầu năm khác số tính theo công thức', c.ma_bc, c.ma_line),
           c.so_dau, c.calc_dau, pma_dv2, c.ma_bc, c.ma_line, c.ma_bc, NULL::text
      FROM computed c WHERE c.so_dau <> c.calc_dau
    UNION ALL
    SELECT c.ma_dv::text, format('Báo cáo %s, dòng %s: số cuối năm khác số tính theo công thức', c.ma_bc, c.ma_line),
           c.so_cuoi, c.calc_cuoi, pma_dv2, c.ma_bc, c.ma_line, c.ma_bc, NULL::text
      FROM computed c WHERE c.so_cuoi <> c.calc_cuoi
    UNION ALL
    SELECT q.ma_dv::text, q.mo_ta::text, q.ve_trai, q.ve_phai, pma_dv2, q.ma_bc_trai::text, q.ma_ct_trai::text,
           q.ma_bc_phai::text, q.ma_ct_phai::text
      FROM ruled q
     WHERE NOT CASE q.toan_tu WHEN '=' THEN q.ve_trai = q.ve_phai WHEN '<>' THEN q.ve_trai <> q.ve_phai
                              WHEN '<' THEN q.ve_trai < q.ve_phai WHEN '<=' THEN q.ve_trai <= q.ve_phai
                              WHEN '>' THEN q.ve_trai > q.ve_phai ELSE q.ve_trai >= q.ve_phai END
$$;
COMMENT ON FUNCTION kveth.fn_kiemtra_bctc_th2_ext(integer, text, text) IS
    'Kiểm tra số liệu báo cáo tài chính cả năm của các đơn vị cấp dưới (một đơn vị khi pma_dv khác NULL): các dòng có công thức và các quy tắc dmkiemtra; một dòng mỗi kiểm tra không đạt';
