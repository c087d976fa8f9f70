-- Consolidated statements: the B0x/BCTC-TH statements that intermediate units send up (rows of b0tc), the
-- consolidating unit's own B03/B04 (rows of b0tcth), the S02/BTH worksheet, and the one aggregate that adds
-- the units' stored statements for all of them.
-- The consolidating unit's own lines and its worksheet: reading them takes a right.
-- @stored-lines kveth.b0tcth kveth.s02bth

-- The units' stored lines of the sources of one consolidated statement, and of the reports pthem beside them,
-- summed per line in one pass over their ranges of b0tc_report: the `_chon` sums (of `dong_chon` lines) take
-- from each unit of the year's catalogue the source it counts with (the first of dmnguonth that it stored), so
-- a unit that sent both its consolidated and its own statement counts once; the others take every line of the
-- catalogue's units, and only where pthem names reports (the only caller that reads them): the consolidation
-- is spared two sums of every line. `khoa` is the line's key in the consolidated statement (ma_ct or ma_hieu).
-- @report-function
CREATE OR REPLACE FUNCTION kveth.pdong_nguon_b0tc(pma_dv2 text, pnam integer, pqui integer, pma_bc_th text,
                                                  pthem text[] DEFAULT '{}')
RETURNS TABLE (ma_bc text, ma_hieu text, khoa text, dong_chon bigint, so_dau_chon numeric, so_cuoi_chon numeric,
               so_dau numeric, so_cuoi numeric)
LANGUAGE plpgsql STABLE SET jit = off AS $$
DECLARE
    nguon text[];
    khop text[];
BEGIN
    -- the sources by priority, then the lines planned with them at hand (EXECUTE plans for these values), so
    -- that the ranges are estimated as they are; a unit's choice is the first source it has among all but the
    -- last, which only the units of the higher sources (the intermediate units) have. Compiling the plan
    -- (JIT) costs more than the one pass it would speed up.
    SELECT array_agg(n.ma_bc_nguon::text ORDER BY n.uu_tien), array_agg(n.khop::text ORDER BY n.uu_tien)
      INTO nguon, khop
      FROM kveth.dmnguonth n
     WHERE n.ma_bc_th = pma_bc_th;
    RETURN QUERY EXECUTE format($sql$
        WITH truoc AS (
            SELECT t.ma_dv, min(array_position($4, t.ma_bc::text)) AS thu_tu
              FROM kveth.b0tc t
             WHERE t.ma_dv2 = $1 AND t.nam = $2 AND t.ma_bc = ANY ($4[1:cardinality($4) - 1]) AND t.qui = $3
             GROUP BY t.ma_dv),
        donvi AS (
            SELECT d.ma_hieu AS ma_dv, coalesce(f.thu_tu, cardinality($4)) AS thu_tu
              FROM kveth.dmdv d
              LEFT JOIN truoc f ON f.ma_dv = d.ma_hieu
             WHERE d.ma_dv2 = $1 AND d.nam = $2),
        dong AS (
            SELECT b.ma_bc, b.ma_ct, b.ma_hieu, b.so_dau, b.so_cuoi,
                   array_position($4, b.ma_bc::text) IS NOT DISTINCT FROM u.thu_tu AS chon
              FROM kveth.b0tc b
              JOIN donvi u ON u.ma_dv = b.ma_dv
             WHERE b.ma_dv2 = $1 AND b.nam = $2 AND b.ma_bc = ANY ($4 || $6) AND b.qui = $3),
        tong AS (
            SELECT d.ma_bc, d.ma_ct, d.ma_hieu, count(*) FILTER (WHERE d.chon) AS dong_chon,
                   sum(d.so_dau) FILTER (WHERE d.chon) AS so_dau_chon,
                   sum(d.so_cuoi) FILTER (WHERE d.chon) AS so_cuoi_chon,
                   %1$s AS so_dau, %2$s AS so_cuoi
              FROM dong d
             GROUP BY d.ma_bc, d.ma_ct, d.ma_hieu)
        SELECT g.ma_bc::text, g.ma_hieu::text,
               CASE $5[array_position($4, g.ma_bc::text)] WHEN 'ma_ct' THEN g.ma_ct ELSE g.ma_hieu END::text,
               g.dong_chon, g.so_dau_chon, g.so_cuoi_chon, g.so_dau, g.so_cuoi
          FROM tong g
    $sql$, CASE WHEN cardinality(pthem) > 0 THEN 'sum(d.so_dau)' ELSE 'NULL::numeric' END,
           CASE WHEN cardinality(pthem) > 0 THEN 'sum(d.so_cuoi)' ELSE 'NULL::numeric' END)
    USING pma_dv2, pnam, pqui, coalesce(nguon, '{}'), khop, coalesce(pthem, '{}');
END
$$;
COMMENT ON FUNCTION kveth.pdong_nguon_b0tc(text, integer, integer, text, text[]) IS
    'Các dòng báo cáo quý pqui của các đơn vị trong danh mục đơn vị năm pnam của pma_dv2, thuộc các báo cáo nguồn của pma_bc_th (dmnguonth) và các báo cáo pthem, '
    'cộng theo báo cáo và dòng: so_dau, so_cuoi của mọi đơn vị (chỉ khi pthem có báo cáo, nếu không là NULL); so_dau_chon, so_cuoi_chon (dong_chon dòng) chỉ của báo cáo nguồn mà đơn vị được cộng (uu_tien nhỏ nhất đã lưu).';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.ptonghop_b0tc(pma_dv2 text, pnam integer, pqui integer, pma_bc_th text)
RETURNS TABLE (khoa text, so_dau numeric, so_cuoi numeric)
LANGUAGE sql STABLE AS $$
    -- every line, K lines included, of the source each unit counts with
    SELECT d.khoa, sum(d.so_dau_chon), sum(d.so_cuoi_chon)
      FROM kveth.pdong_nguon_b0tc(pma_dv2, pnam, pqui, pma_bc_th) d
     WHERE d.dong_chon > 0 AND d.khoa IS NOT NULL
     GROUP BY d.khoa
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
LANGUAGE sql STABLE AS $$
    -- one row per S02BTH template line: the units' sum and the eliminations the rules derive, both from one
    -- pass over the lines of the units' sources and of the reports the rules read
    WITH donvi AS (
        SELECT d.ma_hieu FROM kveth.dmdv d WHERE d.ma_dv2 = pma_dv2 AND d.nam = pnam),
    quytac AS (
        SELECT r.* FROM kveth.dmquytac_lay r
         WHERE r.ma_bc_dich = 'S02BTH' AND r.cot_dich = 'so_tru'),
    dong AS (
        SELECT d.*
          FROM kveth.pdong_nguon_b0tc(pma_dv2, pnam, coalesce(pqui, 0), 'S02BTH',
                                      ARRAY(SELECT DISTINCT q.ma_bc_nguon::text FROM quytac q
                                             WHERE q.nguon = 'B0TC')) d),
    tong AS (
        SELECT d.khoa, sum(d.so_cuoi_chon) AS so_cuoi FROM dong d WHERE d.dong_chon > 0 GROUP BY d.khoa),
    nguon AS (
        -- every unit's lines, whichever source it counts with in the sum
        SELECT d.ma_bc, d.ma_hieu, sum(d.so_dau) AS so_dau, sum(d.so_cuoi) AS so_cuoi
          FROM dong d
         GROUP BY d.ma_bc, d.ma_hieu),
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
