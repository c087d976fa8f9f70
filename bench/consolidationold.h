#pragma once
// The bodies that the set-based sums and checks replaced, as they stood: the consolidation bench creates them in
// a schema of its own (cu) and compares their results with the new ones on its data. Never part of a program's
// database.
inline constexpr const char* kOldBodies = R"sql(
CREATE FUNCTION cu.ptonghop_b0tc(pma_dv2 text, pnam integer, pqui integer, pma_bc_th text)
RETURNS TABLE (khoa text, so_dau numeric, so_cuoi numeric)
LANGUAGE sql STABLE SET enable_memoize = off AS $$
    -- per unit of the year's catalogue, the first source of dmnguonth it has stored lines of, so a unit
    -- that sent both its consolidated and its own statement counts once; every line, K lines included
    -- (a probe of b0tc_report per unit and source, never a scan of every stored line; each unit's range is
    -- read once, so caching it (memoize) only copies every line)
    WITH chon AS (
        SELECT d.ma_hieu AS ma_dv, s.ma_bc_nguon, s.khop
          FROM kveth.dmdv d
         CROSS JOIN LATERAL (
               SELECT n.ma_bc_nguon, n.khop
                 FROM kveth.dmnguonth n
                WHERE n.ma_bc_th = pma_bc_th
                  AND EXISTS (SELECT 1 FROM kveth.b0tc b
                               WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.ma_bc = n.ma_bc_nguon
                                 AND b.ma_dv = d.ma_hieu AND b.qui = pqui)
                ORDER BY n.uu_tien
                LIMIT 1) s
         WHERE d.ma_dv2 = pma_dv2 AND d.nam = pnam)
    SELECT x.khoa, sum(x.so_dau), sum(x.so_cuoi)
      FROM chon c
     CROSS JOIN LATERAL (
           -- OFFSET 0 keeps this a b0tc_report range per unit: joined by hash, the planner would read
           -- every stored line of every year
           SELECT CASE c.khop WHEN 'ma_ct' THEN b.ma_ct ELSE b.ma_hieu END::text AS khoa, b.so_dau, b.so_cuoi
             FROM kveth.b0tc b
            WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.ma_bc = c.ma_bc_nguon AND b.ma_dv = c.ma_dv
              AND b.qui = pqui
           OFFSET 0) x
     WHERE x.khoa IS NOT NULL
     GROUP BY x.khoa
$$;
CREATE FUNCTION cu.pgetsls02bth(pnam integer, pqui integer, pma_dv2 text)
RETURNS TABLE (ma_ct varchar, so_cong numeric, so_tru numeric)
LANGUAGE sql STABLE SET enable_memoize = off AS $$
    -- one row per S02BTH template line: the units' sum and the eliminations the rules derive
    WITH tong AS (
        SELECT a.khoa, a.so_cuoi FROM cu.ptonghop_b0tc(pma_dv2, pnam, coalesce(pqui, 0), 'S02BTH') a),
    donvi AS (
        SELECT d.ma_hieu FROM kveth.dmdv d WHERE d.ma_dv2 = pma_dv2 AND d.nam = pnam),
    quytac AS (
        SELECT r.* FROM kveth.dmquytac_lay r
         WHERE r.ma_bc_dich = 'S02BTH' AND r.cot_dich = 'so_tru'),
    nguon AS (
        -- the units' sums of the source lines the rules name, one b0tc_report range per unit and report
        SELECT b.ma_bc, b.ma_hieu, sum(b.so_dau) AS so_dau, sum(b.so_cuoi) AS so_cuoi
          FROM donvi d
         CROSS JOIN (SELECT DISTINCT q.ma_bc_nguon FROM quytac q WHERE q.nguon = 'B0TC') n
         CROSS JOIN LATERAL (
               SELECT b.ma_bc, b.ma_hieu, b.so_dau, b.so_cuoi
                 FROM kveth.b0tc b
                WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.ma_bc = n.ma_bc_nguon
                  AND b.ma_dv = d.ma_hieu AND b.qui = coalesce(pqui, 0)
                  AND b.ma_hieu IN (SELECT q.ma_nguon FROM quytac q
                                     WHERE q.nguon = 'B0TC' AND q.ma_bc_nguon = n.ma_bc_nguon)
               OFFSET 0) b
         GROUP BY b.ma_bc, b.ma_hieu),
    tru AS (
        SELECT s.ma_ct_dich, sum(s.v) AS v
          FROM (SELECT r.ma_ct_dich,
                       r.dau * coalesce(CASE r.cot_nguon WHEN 'so_dau' THEN g.so_dau WHEN 'so_cuoi' THEN g.so_cuoi END, 0) AS v
                  FROM quytac r
                  JOIN nguon g ON g.ma_bc = r.ma_bc_nguon AND g.ma_hieu = r.ma_nguon
                 WHERE r.nguon = 'B0TC'
                UNION ALL
                SELECT r.ma_ct_dich,
                       r.dau * coalesce(CASE r.cot_nguon WHEN 'du_no1' THEN c.du_no1 WHEN 'du_co1' THEN c.du_co1
                                            WHEN 'ps_no' THEN c.ps_no WHEN 'ps_co' THEN c.ps_co
                                            WHEN 'lk_no' THEN c.lk_no WHEN 'lk_co' THEN c.lk_co END, 0)
                  FROM quytac r
                  JOIN kveth.cdtk c ON c.tk LIKE r.ma_nguon || '%'
                  JOIN donvi d ON d.ma_hieu = c.ma_dv
                 WHERE r.nguon = 'CDTK'
                   AND c.ma_dv2 = pma_dv2 AND c.nam = pnam AND c.qui = coalesce(pqui, 0)) s
         GROUP BY s.ma_ct_dich)
    SELECT m.ma_ct, coalesce(t.so_cuoi, 0), coalesce(e.v, 0)
      FROM kveth.dmmaubctc m
      LEFT JOIN tong t ON t.khoa = m.ma_hieu
      LEFT JOIN tru e ON e.ma_ct_dich = m.ma_ct
     WHERE m.ma_bc = 'S02BTH'
     ORDER BY m.ma_ct COLLATE "C"
$$;
CREATE FUNCTION cu.pkt_quytac(pnam integer, pma_dv2 text, pma_dv text, pnhom text)
RETURNS TABLE (ma_dv text, id bigint, ma_kt text, mo_ta text, ma_bc_trai text, ma_ct_trai text,
               ma_bc_phai text, ma_ct_phai text, ve_trai numeric, ve_phai numeric)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    -- the tables the group's rules read: a table no rule names is not read at all
    v_bang constant text[] := ARRAY(SELECT r.bang_trai FROM kveth.dmkiemtra r WHERE r.nhom = pnhom
                                    UNION SELECT r.bang_phai FROM kveth.dmkiemtra r WHERE r.nhom = pnhom);
BEGIN
    -- the whole year's stored figures (quarter 0) that the group's rules name, summed per unit and side of
    -- each rule (a line, or every line of the table for a total); a unit that has neither side is not
    -- checked, a missing side counts 0; one row per unit and failed rule. PL/pgSQL, so that the data check
    -- above the settlement tables in the load order can be created before them.
    RETURN QUERY
    WITH rule AS (
        SELECT r.* FROM kveth.dmkiemtra r WHERE r.nhom = pnhom),
    side AS (
        SELECT r.id, 1 AS ve, r.bang_trai AS bang, r.ma_bc_trai AS ma_bc, r.ma_ct_trai AS ma_line,
               r.cot_trai AS cot FROM rule r
        UNION ALL
        SELECT r.id, 2, r.bang_phai, r.ma_bc_phai, CASE WHEN r.kieu = 'D' THEN r.ma_ct_phai END, r.cot_phai
          FROM rule r),
    -- the stored rows with every amount column a rule may name (NULL where the table has none); B04TC lines
    -- are named by ma_ct, the other statements' by ma_hieu, B03TC is B03ATC; part I by the template's
    -- ma_hieu, part II by item
    fig AS (
        SELECT b.ma_dv, 'b0tc'::text AS bang, CASE b.ma_bc WHEN 'B03TC' THEN 'B03ATC' ELSE b.ma_bc END AS ma_bc,
               CASE b.ma_bc WHEN 'B04TC' THEN b.ma_ct ELSE b.ma_hieu END AS ma_line,
               b.so_dau, b.so_cuoi, NULL::numeric AS tien, NULL::numeric AS tien_dv, NULL::numeric AS tong_ps,
               NULL::numeric AS tong_lk, NULL::numeric AS so_ps, NULL::numeric AS so_lk, NULL::numeric AS so_ps_dv
          FROM kveth.b0tc b
         WHERE 'b0tc' = ANY (v_bang)
           AND b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0 AND (pma_dv IS NULL OR b.ma_dv = pma_dv)
           AND b.ma_bc IN ('B01TC', 'B02TC', 'B03TC', 'B04TC', 'B05TC')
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
    -- each side's figure per unit: one line, or the whole table
    matched AS (
        SELECT f.*, s.id, s.ve, s.cot FROM side s JOIN fig f
            ON f.bang = s.bang AND f.ma_bc = s.ma_bc AND f.ma_line = s.ma_line
        UNION ALL
        SELECT f.*, s.id, s.ve, s.cot FROM side s JOIN fig f
            ON f.bang = s.bang AND f.ma_bc = s.ma_bc
         WHERE s.ma_line IS NULL),
    val AS (
        SELECT m.ma_dv, m.id, m.ve,
               sum(coalesce(CASE m.cot WHEN 'so_dau' THEN m.so_dau WHEN 'so_cuoi' THEN m.so_cuoi
                                       WHEN 'tien' THEN m.tien WHEN 'tien_dv' THEN m.tien_dv
                                       WHEN 'tong_ps' THEN m.tong_ps WHEN 'tong_lk' THEN m.tong_lk
                                       WHEN 'so_ps' THEN m.so_ps WHEN 'so_lk' THEN m.so_lk
                                       ELSE m.so_ps_dv END, 0)) AS so
          FROM matched m GROUP BY m.ma_dv, m.id, m.ve),
    pair AS (
        SELECT coalesce(a.ma_dv, b.ma_dv) AS ma_dv, coalesce(a.id, b.id) AS id, coalesce(a.so, 0) AS ve_trai,
               coalesce(b.so, 0) AS ve_phai
          FROM (SELECT * FROM val v WHERE v.ve = 1) a
          FULL JOIN (SELECT * FROM val v WHERE v.ve = 2) b ON b.ma_dv = a.ma_dv AND b.id = a.id)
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
)sql";
