-- Consolidated statements: the B0x/BCTC-TH statements that intermediate units send up (rows of b0tc), the
-- consolidating unit's own B03/B04 (rows of b0tcth), the S02/BTH worksheet, and the one aggregate that adds
-- the units' stored statements for all of them.
-- The consolidating unit's own lines and its worksheet: reading them takes a right.
-- @stored-lines kveth.b0tcth kveth.s02bth

-- @report-function
CREATE OR REPLACE FUNCTION kveth.ptonghop_b0tc(pma_dv2 text, pnam integer, pqui integer, pma_bc_th text)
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
COMMENT ON FUNCTION kveth.ptonghop_b0tc(text, integer, integer, text) IS
    'Cộng số đầu, số cuối các dòng báo cáo của các đơn vị trong danh mục đơn vị năm pnam của pma_dv2, quý pqui, theo khóa dòng (ma_ct hoặc ma_hieu theo dmnguonth). '
    'Mỗi đơn vị chỉ lấy một báo cáo nguồn: báo cáo có uu_tien nhỏ nhất trong dmnguonth của pma_bc_th mà đơn vị đã lưu, '
    'nên đơn vị gửi cả báo cáo tổng hợp lẫn báo cáo riêng chỉ được cộng một lần. Dòng K (dòng tổng) cũng được cộng.';

-- B0x/BCTC-TH of intermediate units: one statement per unit, year and quarter.

CREATE OR REPLACE FUNCTION kveth.pinsertb01tcdv(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B01TCTH') $$;
COMMENT ON FUNCTION kveth.pinsertb01tcdv(text, integer, integer, text) IS
    'Tạo các dòng còn thiếu của B01/BCTC-TH do đơn vị trung gian gửi, trong quý; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pinsertb02tcdv(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B02TCTH') $$;
COMMENT ON FUNCTION kveth.pinsertb02tcdv(text, integer, integer, text) IS
    'Tạo các dòng còn thiếu của B02/BCTC-TH do đơn vị trung gian gửi, trong quý; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pinsertb03tcdv(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B03TCTH') $$;
COMMENT ON FUNCTION kveth.pinsertb03tcdv(text, integer, integer, text) IS
    'Tạo các dòng còn thiếu của B03/BCTC-TH do đơn vị trung gian gửi, trong quý; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pinsertb04tcdv(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B04TCTH') $$;
COMMENT ON FUNCTION kveth.pinsertb04tcdv(text, integer, integer, text) IS
    'Tạo các dòng còn thiếu của B04/BCTC-TH do đơn vị trung gian gửi, trong quý; trả về số dòng đã tạo';

-- A null quarter would delete every quarter: the deletions take exactly one.
CREATE OR REPLACE FUNCTION kveth.pdelb01tcdv(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$
    SELECT kveth.pktra_qui(pqui);
    SELECT kveth.pxoa_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B01TCTH');
$$;
COMMENT ON FUNCTION kveth.pdelb01tcdv(text, integer, integer, text) IS
    'Xóa B01/BCTC-TH của đơn vị trung gian trong một quý; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pdelb02tcdv(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$
    SELECT kveth.pktra_qui(pqui);
    SELECT kveth.pxoa_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B02TCTH');
$$;
COMMENT ON FUNCTION kveth.pdelb02tcdv(text, integer, integer, text) IS
    'Xóa B02/BCTC-TH của đơn vị trung gian trong một quý; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pdelb03tcdv(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$
    SELECT kveth.pktra_qui(pqui);
    SELECT kveth.pxoa_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B03TCTH');
$$;
COMMENT ON FUNCTION kveth.pdelb03tcdv(text, integer, integer, text) IS
    'Xóa B03/BCTC-TH của đơn vị trung gian trong một quý; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pdelb04tcdv(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$
    SELECT kveth.pktra_qui(pqui);
    SELECT kveth.pxoa_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B04TCTH');
$$;
COMMENT ON FUNCTION kveth.pdelb04tcdv(text, integer, integer, text) IS
    'Xóa B04/BCTC-TH của đơn vị trung gian trong một quý; trả về số dòng đã xóa';

-- The consolidating unit's own B03/B04 (b0tcth).

CREATE OR REPLACE FUNCTION kveth.ptaodong_b0tcth(pma_dv2 text, pnam integer, pma_bc text, ptinh_sl integer)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    new_ids bigint[];
    khop_dich text;
    changed integer;
BEGIN
    -- make the missing consolidated lines of pma_bc from the template and give them the units' figures;
    -- with ptinh_sl = 1 every line's figures are taken again
    IF pma_dv2 IS NULL OR pnam IS NULL THEN
        RAISE EXCEPTION 'Thiếu đơn vị tổng hợp hoặc năm' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM kveth.dmmaubctc m WHERE m.ma_bc = pma_bc) THEN
        RAISE EXCEPTION 'Chưa có mẫu báo cáo %', pma_bc USING ERRCODE = 'no_data_found';
    END IF;
    SELECT n.khop INTO khop_dich FROM kveth.dmnguonth n WHERE n.ma_bc_th = pma_bc ORDER BY n.uu_tien LIMIT 1;
    IF khop_dich IS NULL THEN
        RAISE EXCEPTION 'Chưa có nguồn số liệu tổng hợp của báo cáo %', pma_bc USING ERRCODE = 'no_data_found';
    END IF;
    PERFORM pg_advisory_xact_lock(hashtext(concat_ws('|', 'b0tcth', pma_dv2, pnam, pma_bc)));
    WITH them AS (
        INSERT INTO kveth.b0tcth (ma_dv2, nam, ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc, cot_tc,
                                  ma_hieux, thuyet_minh, kieuin)
        SELECT pma_dv2, pnam, m.ma_bc, m.ma_ct, m.stt, m.ten_hieu, m.ma_hieu, m.chitiet, m.congthuc, m.cot_tc,
               m.ma_hieux, m.thuyet_minh, m.kieuin
          FROM kveth.dmmaubctc m
         WHERE m.ma_bc = pma_bc
           AND NOT EXISTS (SELECT 1 FROM kveth.b0tcth t
                            WHERE t.ma_dv2 = pma_dv2 AND t.nam = pnam AND t.ma_bc = m.ma_bc AND t.ma_ct = m.ma_ct)
        RETURNING id)
    SELECT array_agg(id) INTO new_ids FROM them;

    UPDATE kveth.b0tcth t
       SET so_dau = coalesce(a.so_dau, 0), so_cuoi = coalesce(a.so_cuoi, 0)
      FROM kveth.b0tcth k
      LEFT JOIN kveth.ptonghop_b0tc(pma_dv2, pnam, 0, pma_bc) a
             ON a.khoa = CASE khop_dich WHEN 'ma_ct' THEN k.ma_ct ELSE k.ma_hieu END
     WHERE t.id = k.id
       AND k.ma_dv2 = pma_dv2 AND k.nam = pnam AND k.ma_bc = pma_bc
       AND CASE khop_dich WHEN 'ma_ct' THEN k.ma_ct ELSE k.ma_hieu END IS NOT NULL
       AND (ptinh_sl = 1 OR k.id = ANY (new_ids));
    GET DIAGNOSTICS changed = ROW_COUNT;
    RETURN greatest(changed, coalesce(cardinality(new_ids), 0));
END
$$;
COMMENT ON FUNCTION kveth.ptaodong_b0tcth(text, integer, text, integer) IS
    'Tạo các dòng còn thiếu của báo cáo tổng hợp pma_bc (B03TCTH, B04TCTH) của đơn vị tổng hợp trong năm từ mẫu, dưới khóa tư vấn. '
    'Dòng mới tạo, và mọi dòng khi ptinh_sl = 1, nhận so_dau, so_cuoi := tổng các dòng quý 0 cùng khóa (dmnguonth: ma_ct hoặc ma_hieu) '
    'của các đơn vị trong danh mục đơn vị năm đó, mỗi đơn vị một báo cáo nguồn (uu_tien nhỏ nhất đã lưu), dòng K cũng được cộng; '
    'dòng không đơn vị nào có nhận 0, dòng không có khóa giữ nguyên. ptinh_sl khác 1: các dòng đã lưu (cả số đã sửa) giữ nguyên. '
    'Trả về số dòng đã tạo hoặc đã tính lại.';

CREATE OR REPLACE FUNCTION kveth.pinsertb03tcth(pma_dv2 text, pnam integer, ptinh_sl integer DEFAULT NULL::integer)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_b0tcth(pma_dv2, pnam, 'B03TCTH', ptinh_sl) $$;
COMMENT ON FUNCTION kveth.pinsertb03tcth(text, integer, integer) IS
    'B03/BCTC-TH của đơn vị tổng hợp: tạo các dòng còn thiếu với số tổng hợp (dòng đã có giữ nguyên số đã sửa); '
    'ptinh_sl = 1 lấy lại số liệu mọi dòng: tổng các dòng quý 0 cùng ma_hieu của các đơn vị, mỗi đơn vị lấy B03TCTH nếu đã lưu, '
    'nếu không thì B03TC; dòng K cũng cộng; dòng không đơn vị nào có nhận 0. Trả về số dòng đã tạo hoặc đã tính lại.';

CREATE OR REPLACE FUNCTION kveth.pinsertb04tcth(pma_dv2 text, pnam integer, ptinh_sl integer DEFAULT NULL::integer)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_b0tcth(pma_dv2, pnam, 'B04TCTH', ptinh_sl) $$;
COMMENT ON FUNCTION kveth.pinsertb04tcth(text, integer, integer) IS
    'B04/BCTC-TH của đơn vị tổng hợp: tạo các dòng còn thiếu với số tổng hợp (dòng đã có giữ nguyên số đã sửa); '
    'ptinh_sl = 1 lấy lại số liệu mọi dòng: tổng các dòng quý 0 cùng ma_ct của các đơn vị, mỗi đơn vị lấy B04TCTH nếu đã lưu, '
    'nếu không thì B04TC; dòng K cũng cộng; dòng không đơn vị nào có nhận 0. Trả về số dòng đã tạo hoặc đã tính lại.';

CREATE OR REPLACE FUNCTION kveth.pdelb03tcth(pma_dv2 text, pnam integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    removed integer;
BEGIN
    -- delete the consolidated B03 of the year
    DELETE FROM kveth.b0tcth t WHERE t.ma_dv2 = pma_dv2 AND t.nam = pnam AND t.ma_bc = 'B03TCTH';
    GET DIAGNOSTICS removed = ROW_COUNT;
    RETURN removed;
END
$$;
COMMENT ON FUNCTION kveth.pdelb03tcth(text, integer) IS
    'Xóa B03/BCTC-TH của đơn vị tổng hợp trong năm; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pdelb04tcth(pma_dv2 text, pnam integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    removed integer;
BEGIN
    -- delete the consolidated B04 of the year
    DELETE FROM kveth.b0tcth t WHERE t.ma_dv2 = pma_dv2 AND t.nam = pnam AND t.ma_bc = 'B04TCTH';
    GET DIAGNOSTICS removed = ROW_COUNT;
    RETURN removed;
END
$$;
COMMENT ON FUNCTION kveth.pdelb04tcth(text, integer) IS
    'Xóa B04/BCTC-TH của đơn vị tổng hợp trong năm; trả về số dòng đã xóa';

-- S02/BTH worksheet.

CREATE OR REPLACE FUNCTION kveth.pinserts02bth(pma_dv2 text, pnam integer, ptinh_sl integer DEFAULT NULL::integer)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    added integer;
BEGIN
    -- make the worksheet rows of the year that the unit lacks, from template S02BTH, amounts 0
    IF pma_dv2 IS NULL OR pnam IS NULL THEN
        RAISE EXCEPTION 'Thiếu đơn vị tổng hợp hoặc năm' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM kveth.dmmaubctc m WHERE m.ma_bc = 'S02BTH') THEN
        RAISE EXCEPTION 'Chưa có mẫu báo cáo S02BTH' USING ERRCODE = 'no_data_found';
    END IF;
    INSERT INTO kveth.s02bth (ma_dv2, nam, qui, ma_ct, stt, ten_hieu, ma_hieu, chitiet, so_cong, so_tru, editcong,
                              ma_hieux, thuyet_minh, kieuin)
    SELECT pma_dv2, pnam, 0, m.ma_ct, m.stt, m.ten_hieu, m.ma_hieu, m.chitiet, 0, 0, m.editcong,
           m.ma_hieux, m.thuyet_minh, m.kieuin
      FROM kveth.dmmaubctc m
     WHERE m.ma_bc = 'S02BTH'
    ON CONFLICT ON CONSTRAINT s02bth_line DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    RETURN added;
END
$$;
COMMENT ON FUNCTION kveth.pinserts02bth(text, integer, integer) IS
    'S02/BTH: tạo các dòng còn thiếu của đơn vị tổng hợp trong năm từ mẫu S02BTH (kèm editcong), số liệu 0; dòng đã có giữ nguyên. '
    'ptinh_sl không dùng: số liệu được lấy bằng public.pgetsls02bth. Trả về số dòng đã tạo.';

CREATE OR REPLACE FUNCTION kveth.pdels02bth(pma_dv2 text, pnam integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    removed integer;
BEGIN
    -- delete the worksheet of the year
    DELETE FROM kveth.s02bth s WHERE s.ma_dv2 = pma_dv2 AND s.nam = pnam;
    GET DIAGNOSTICS removed = ROW_COUNT;
    RETURN removed;
END
$$;
COMMENT ON FUNCTION kveth.pdels02bth(text, integer) IS
    'S02/BTH: xóa các dòng của đơn vị tổng hợp trong năm; trả về số dòng đã xóa';

-- @report-function
CREATE OR REPLACE FUNCTION public.pgetsls02bth(pnam integer, pqui integer, pma_dv2 text)
RETURNS TABLE (ma_ct varchar, so_cong numeric, so_tru numeric)
LANGUAGE sql STABLE SET enable_memoize = off AS $$
    -- one row per S02BTH template line: the units' sum and the eliminations the rules derive
    WITH tong AS (
        SELECT a.khoa, a.so_cuoi FROM kveth.ptonghop_b0tc(pma_dv2, pnam, coalesce(pqui, 0), 'S02BTH') a),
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
COMMENT ON FUNCTION public.pgetsls02bth(integer, integer, text) IS
    'S02/BTH: một dòng mỗi dòng mẫu S02BTH. so_cong = tổng số cuối năm các dòng quý pqui (0 khi trống) cùng ma_hieu của các đơn vị '
    'trong danh mục đơn vị năm đó, mỗi đơn vị lấy B01TCTH nếu đã lưu, nếu không thì B01TC (dòng K cũng cộng). '
    'so_tru = tổng theo quy tắc dmquytac_lay có ma_bc_dich S02BTH, cot_dich so_tru (dau nhân số nguồn; nguồn B0TC theo ma_hieu, '
    'nguồn CDTK theo đầu số tài khoản) trên các đơn vị đó, cùng quý; 0 khi không có quy tắc. Dòng không có số nhận 0.';
