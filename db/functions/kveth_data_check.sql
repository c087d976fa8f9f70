-- The data check of the stored financial statements (quarter 0) of a consolidating unit's subordinates.
-- Lines are named as the statement editors find them: B04TC by ma_ct, the others by ma_hieu; the B03a
-- statement (stored as B03TC) is named B03ATC.

-- The one evaluator of the cross-check rules (kveth.dmkiemtra) of a group: the data check (group KTSL) and
-- the check reports (KT99, KT107) read it alike.
CREATE OR REPLACE FUNCTION kveth.pkt_quytac(pnam integer, pma_dv2 text, pma_dv text, pnhom text)
RETURNS TABLE (ma_dv text, id bigint, ma_kt text, mo_ta text, ma_bc_trai text, ma_ct_trai text,
               ma_bc_phai text, ma_ct_phai text, ve_trai numeric, ve_phai numeric)
LANGUAGE plpgsql STABLE SET jit = off AS $$
#variable_conflict use_column
DECLARE
    -- the tables the group's rules read: a table no rule names is not read at all
    v_bang constant text[] := ARRAY(SELECT r.bang_trai FROM kveth.dmkiemtra r WHERE r.nhom = pnhom
                                    UNION SELECT r.bang_phai FROM kveth.dmkiemtra r WHERE r.nhom = pnhom);
    -- the statements of b0tc the rules name, as stored (B03ATC is kept as B03TC): a statement no rule names
    -- is not read either
    v_bc constant text[] := ARRAY(SELECT CASE s.ma_bc WHEN 'B03ATC' THEN 'B03TC' ELSE s.ma_bc END
                                    FROM (SELECT r.ma_bc_trai AS ma_bc FROM kveth.dmkiemtra r
                                           WHERE r.nhom = pnhom AND r.bang_trai = 'b0tc'
                                          UNION SELECT r.ma_bc_phai FROM kveth.dmkiemtra r
                                           WHERE r.nhom = pnhom AND r.bang_phai = 'b0tc') s
                                   WHERE s.ma_bc IN ('B01TC', 'B02TC', 'B03ATC', 'B04TC', 'B05TC'));
BEGIN
    -- the whole year's stored figures (quarter 0) that the group's rules name, summed per unit and side of
    -- each rule (a line, or every line of the table for a total); a unit that has neither side is not
    -- checked, a missing side counts 0; one row per unit and failed rule. PL/pgSQL, so that the data check
    -- above the settlement tables in the load order can be created before them.
    RETURN QUERY
    WITH rule AS NOT MATERIALIZED (
        SELECT r.* FROM kveth.dmkiemtra r WHERE r.nhom = pnhom),
    side AS NOT MATERIALIZED (
        SELECT r.id, 1 AS ve, r.bang_trai AS bang, r.ma_bc_trai AS ma_bc, r.ma_ct_trai AS ma_line,
               r.cot_trai AS cot FROM rule r
        UNION ALL
        SELECT r.id, 2, r.bang_phai, r.ma_bc_phai, CASE WHEN r.kieu = 'D' THEN r.ma_ct_phai END, r.cot_phai
          FROM rule r),
    -- the stored rows with every amount column a rule may name (NULL where the table has none); B04TC lines
    -- are named by ma_ct, the other statements' by ma_hieu, B03TC is B03ATC; part I by the template's
    -- ma_hieu, part II by item
    fig AS NOT MATERIALIZED (
        SELECT b.ma_dv, 'b0tc'::text AS bang, CASE b.ma_bc WHEN 'B03TC' THEN 'B03ATC' ELSE b.ma_bc END AS ma_bc,
               CASE b.ma_bc WHEN 'B04TC' THEN b.ma_ct ELSE b.ma_hieu END AS ma_line,
               b.so_dau, b.so_cuoi, NULL::numeric AS tien, NULL::numeric AS tien_dv, NULL::numeric AS tong_ps,
               NULL::numeric AS tong_lk, NULL::numeric AS so_ps, NULL::numeric AS so_lk, NULL::numeric AS so_ps_dv
          FROM kveth.b0tc b
         WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.ma_bc = ANY (v_bc) AND b.qui = 0
           AND (pma_dv IS NULL OR b.ma_dv = pma_dv)
        UNION ALL
        SELECT p.ma_dv, p.bang, p.ma_bc, m.ma_hieu, NULL, NULL, p.tien, p.tien_dv, NULL, NULL, NULL, NULL, NULL
          FROM (SELECT 'b0qtp1'::text AS bang, b.ma_dv, b.ma_bc, b.ma_ct, b.tien, b.tien_dv FROM kveth.b0qtp1 b
                 WHERE 'b0qtp1' = ANY (v_bang) AND b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0
                UNION ALL
                SELECT 'b014qtp1', b.ma_dv, b.ma_bc, b.ma_ct, b.tien, b.tien_dv FROM kveth.b014qtp1 b
                 WHERE 'b014qtp1' = ANY (v_bang) AND b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0
                UNION ALL
                SELECT 'b018qtp1', b.ma_dv, b.ma_bc, b.ma_ct, b.tien, b.tien_dv FROM kveth.b018qtp1 b
                 WHERE 'b018qtp1' = ANY (v_bang) AND b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0) p
          JOIN kveth.dmmaubc_d m ON m.ma_bc = p.ma_bc AND m.ma_ct = p.ma_ct
         WHERE pma_dv IS NULL OR p.ma_dv = pma_dv
        UNION ALL
        SELECT p.ma_dv, p.bang, p.ma_bc, p.muc, NULL, NULL, NULL, NULL, p.tong_ps, p.tong_lk, NULL, NULL, NULL
          FROM (SELECT 'b0qtp2'::text AS bang, b.ma_dv, b.ma_bc, b.muc, b.tong_ps, b.tong_lk FROM kveth.b0qtp2 b
                 WHERE 'b0qtp2' = ANY (v_bang) AND b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0
                UNION ALL
                SELECT 'b014qtp2', b.ma_dv, b.ma_bc, b.muc, b.tong_ps, b.tong_lk FROM kveth.b014qtp2 b
                 WHERE 'b014qtp2' = ANY (v_bang) AND b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0
                UNION ALL
                SELECT 'b018qtp2', b.ma_dv, b.ma_bc, b.muc, b.tong_ps, b.tong_lk FROM kveth.b018qtp2 b
                 WHERE 'b018qtp2' = ANY (v_bang) AND b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0) p
         WHERE pma_dv IS NULL OR p.ma_dv = pma_dv
        UNION ALL
        SELECT b.ma_dv, 'b06bh', b.ma_bc, b.ma_hieu, NULL, NULL, NULL, NULL, NULL, NULL, b.so_ps, b.so_lk,
               b.so_ps_dv
          FROM kveth.b06bh b
         WHERE 'b06bh' = ANY (v_bang)
           AND b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0 AND (pma_dv IS NULL OR b.ma_dv = pma_dv)),
    -- a unit's whole table, every amount column summed once, for the sides that take a total
    tong AS (
        SELECT f.ma_dv, f.bang, f.ma_bc, sum(coalesce(f.so_dau, 0)) AS so_dau, sum(coalesce(f.so_cuoi, 0)) AS so_cuoi,
               sum(coalesce(f.tien, 0)) AS tien, sum(coalesce(f.tien_dv, 0)) AS tien_dv,
               sum(coalesce(f.tong_ps, 0)) AS tong_ps, sum(coalesce(f.tong_lk, 0)) AS tong_lk,
               sum(coalesce(f.so_ps, 0)) AS so_ps, sum(coalesce(f.so_lk, 0)) AS so_lk,
               sum(coalesce(f.so_ps_dv, 0)) AS so_ps_dv
          FROM fig f
         WHERE EXISTS (SELECT 1 FROM side s WHERE s.ma_line IS NULL AND s.bang = f.bang AND s.ma_bc = f.ma_bc)
         GROUP BY f.ma_dv, f.bang, f.ma_bc),
    -- each side's figure per unit: its line's rows, or the table's total
    val AS (
        SELECT f.ma_dv, s.id, s.ve,
               coalesce(CASE s.cot WHEN 'so_dau' THEN f.so_dau WHEN 'so_cuoi' THEN f.so_cuoi
                                   WHEN 'tien' THEN f.tien WHEN 'tien_dv' THEN f.tien_dv
                                   WHEN 'tong_ps' THEN f.tong_ps WHEN 'tong_lk' THEN f.tong_lk
                                   WHEN 'so_ps' THEN f.so_ps WHEN 'so_lk' THEN f.so_lk
                                   ELSE f.so_ps_dv END, 0) AS so
          FROM side s JOIN fig f ON f.bang = s.bang AND f.ma_bc = s.ma_bc AND f.ma_line = s.ma_line
        UNION ALL
        SELECT t.ma_dv, s.id, s.ve,
               CASE s.cot WHEN 'so_dau' THEN t.so_dau WHEN 'so_cuoi' THEN t.so_cuoi
                          WHEN 'tien' THEN t.tien WHEN 'tien_dv' THEN t.tien_dv
                          WHEN 'tong_ps' THEN t.tong_ps WHEN 'tong_lk' THEN t.tong_lk
                          WHEN 'so_ps' THEN t.so_ps WHEN 'so_lk' THEN t.so_lk
                          ELSE t.so_ps_dv END
          FROM side s JOIN tong t ON t.bang = s.bang AND t.ma_bc = s.ma_bc
         WHERE s.ma_line IS NULL),
    -- both sides of a rule per unit in one grouping; a side the unit lacks counts 0
    pair AS (
        SELECT v.ma_dv, v.id, coalesce(sum(v.so) FILTER (WHERE v.ve = 1), 0) AS ve_trai,
               coalesce(sum(v.so) FILTER (WHERE v.ve = 2), 0) AS ve_phai
          FROM val v
         GROUP BY v.ma_dv, v.id)
    SELECT q.ma_dv::text, r.id, coalesce(r.ma_kt, r.id::text)::text, r.mo_ta::text, r.ma_bc_trai::text,
           r.ma_ct_trai::text, r.ma_bc_phai::text, r.ma_ct_phai::text, q.ve_trai, q.ve_phai
      FROM pair q
      JOIN rule r ON r.id = q.id
      JOIN kveth.dmdv d ON d.ma_dv2 = pma_dv2 AND d.nam = pnam AND d.ma_hieu = q.ma_dv
     WHERE NOT CASE r.toan_tu WHEN '=' THEN q.ve_trai = q.ve_phai WHEN '<>' THEN q.ve_trai <> q.ve_phai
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
