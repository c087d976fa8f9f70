-- The bodies the set-based sums replaced, as they stood: the bench creates them in a schema of its own (cu)
-- and compares their results with the new ones on its data. Never loaded into a program's database.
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