-- Settlement report functions: the part-I cross-tabs by classification (B01/BCQT and the B01.x reports), part
-- II, F01-01, B01.3, B06/BHXH and B07. Each fills the report temporary tables that the selects after it in the
-- same request read and returns the rows written; called again in the same transaction it starts afresh.
-- Quarter 0 is the whole year's stored report, never a sum of the quarters. With neither a unit nor a block
-- every stored unit counts; a block takes the units its catalogue rows name, a unit itself (with both: the
-- unit when the block holds it).

-- @report-table TMPF0101QT
CREATE OR REPLACE FUNCTION kveth.ptao_tmp_tmpf0101qt() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- lines by funding kind, classification, item, sub-item and detail; a row whose lower levels are NULL is
    -- the total of the rows under it
    CREATE TEMP TABLE IF NOT EXISTS tmpf0101qt (
        loai_kp varchar(30) COLLATE "C", loai varchar(3) COLLATE "C", khoan varchar(3) COLLATE "C",
        muc varchar(30) COLLATE "C", tieu_muc varchar(30) COLLATE "C", tiet varchar(30) COLLATE "C",
        ten_ct varchar(500), ten_lk varchar(360),
        tien1_ps numeric, tien2_ps numeric, tien3_ps numeric, tien4_ps numeric, tien5_ps numeric,
        tien6_ps numeric, tien7_ps numeric, tien8_ps numeric, tien9_ps numeric,
        tien1_lk numeric, tien2_lk numeric, tien3_lk numeric, tien4_lk numeric, tien5_lk numeric,
        tien6_lk numeric, tien7_lk numeric, tien8_lk numeric, tien9_lk numeric
    ) ON COMMIT DROP;
    TRUNCATE tmpf0101qt;
END
$$;
COMMENT ON FUNCTION kveth.ptao_tmp_tmpf0101qt() IS 'Tạo (hoặc làm trống) bảng tạm TMPF0101QT của giao dịch';

-- @report-table TMPF0271
CREATE OR REPLACE FUNCTION kveth.ptao_tmp_tmpf0271() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- B07 part I by classification, revenue item, sub-item and detail, with the names its headings print
    CREATE TEMP TABLE IF NOT EXISTS tmpf0271 (
        loai_khoan varchar(30) COLLATE "C", loai varchar(3) COLLATE "C", khoan varchar(3) COLLATE "C",
        muc varchar(30) COLLATE "C", tieu_muc varchar(30) COLLATE "C", tiet varchar(30) COLLATE "C",
        ten_ct varchar(500), ten_lk varchar(360), ten_muc varchar(360),
        cot06 numeric, cot07 numeric, cot08 numeric, cot09 numeric, cot10 numeric, cot11 numeric,
        cot12 numeric, cot13 numeric, cot14 numeric, cot15 numeric, cot16 numeric, cot17 numeric
    ) ON COMMIT DROP;
    TRUNCATE tmpf0271;
END
$$;
COMMENT ON FUNCTION kveth.ptao_tmp_tmpf0271() IS 'Tạo (hoặc làm trống) bảng tạm TMPF0271 của giao dịch';

CREATE OR REPLACE FUNCTION kveth.pqt_dv_chon(pma_dv2 text, pnam integer, pma_dv text, pma_khoi text)
RETURNS TABLE (ma_dv varchar) LANGUAGE sql STABLE AS $$
    SELECT d.ma_hieu FROM kveth.dmdv d
     WHERE d.ma_dv2 = pma_dv2 AND d.nam = pnam
       AND (pma_dv IS NULL OR d.ma_hieu = pma_dv) AND (pma_khoi IS NULL OR d.ma_khoi = pma_khoi)
$$;
COMMENT ON FUNCTION kveth.pqt_dv_chon(text, integer, text, text) IS
    'Các đơn vị của danh mục năm pnam mà báo cáo chọn: đơn vị pma_dv, các đơn vị của khối pma_khoi, hoặc đơn vị đó khi thuộc khối (người gọi không dùng khi cả hai trống: khi đó mọi đơn vị đã lưu đều được tính)';

CREATE OR REPLACE FUNCTION kveth.pqt_p1_so(pbang text, pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                           pma_khoi text, pma_dt text, pma_bc text)
RETURNS TABLE (ma_ct varchar, loai_khoan varchar, tien numeric, tien_dv numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    -- the stored part-I amounts of the chosen units summed by line and classification; b01qt has neither
    -- report code nor unit figures, the fee and source tables add their second code
    IF pbang NOT IN ('b01qt', 'b0qtp1', 'b014qtp1', 'b018qtp1') THEN
        RAISE EXCEPTION 'Bảng phần I % không hợp lệ', coalesce(pbang, '(trống)')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    RETURN QUERY EXECUTE format(
        'SELECT b.ma_ct, b.loai_khoan, sum(b.tien), %s FROM kveth.%I b '
        'WHERE b.ma_dv2 = $1 AND b.nam = $2 AND b.qui = $3 AND b.loai_khoan IS NOT NULL %s %s '
        '  AND (($4 IS NULL AND $5 IS NULL) OR b.ma_dv IN (SELECT c.ma_dv FROM kveth.pqt_dv_chon($1, $2, $4, $5) c)) '
        'GROUP BY b.ma_ct, b.loai_khoan',
        CASE WHEN pbang = 'b01qt' THEN 'NULL::numeric' ELSE 'sum(b.tien_dv)' END, pbang,
        CASE WHEN pbang = 'b01qt' THEN '' ELSE 'AND b.ma_bc = $6' END,
        CASE WHEN pbang IN ('b014qtp1', 'b018qtp1') THEN 'AND ($7 IS NULL OR b.ma_dt = $7)' ELSE '' END)
        USING pma_dv2, pnam, pqui, pma_dv, pma_khoi, pma_bc, pma_dt;
END
$$;
COMMENT ON FUNCTION kveth.pqt_p1_so(text, integer, integer, text, text, text, text, text) IS
    'Số phần I đã lưu (bảng pbang: b01qt, b0qtp1, b014qtp1, b018qtp1) của các đơn vị được chọn, cộng theo dòng và loại khoản; báo cáo pma_bc (trừ b01qt), phí hoặc nguồn pma_dt (trống là tất cả)';

CREATE OR REPLACE FUNCTION kveth.pqt_p1(pbang text, pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                        pma_khoi text, pma_dt text, pma_bc text, pmau text, pten_dt text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    v_dv constant text := nullif(btrim(pma_dv), '');
    v_khoi constant text := nullif(btrim(pma_khoi), '');
    v_dt constant text := nullif(btrim(pma_dt), '');
    filled integer;
BEGIN
    -- a part-I cross-tab into tmpb01qt1 (every template line of pmau; per classification with amounts one row,
    -- and khoản '000' rows carrying the loại totals) and its columns into tmplkps
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.ptao_tmp_tmpb01qt1();
    PERFORM kveth.ptao_tmp_tmplkps();
    INSERT INTO tmpb01qt1 (ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, loai, khoan, tien, tien_dv, ma_dt, ten_dt)
    WITH tpl AS (
        SELECT m.ma_ct, m.stt, m.ten_hieu, m.ma_hieu, m.kieuin, m.chitiet
          FROM kveth.dmmaubc_d m WHERE m.ma_bc = pmau),
    -- grouped on the stored columns alone (nothing pushed down into it), so the planner sizes the groups
    -- right and hashes them
    sums AS MATERIALIZED (
        SELECT * FROM kveth.pqt_p1_so(pbang, pnam, pqui, pma_dv2, v_dv, v_khoi, v_dt, pma_bc)),
    amt AS (
        SELECT s.ma_ct, left(s.loai_khoan, 3) AS loai, substr(s.loai_khoan, 4, 3) AS khoan, s.tien, s.tien_dv
          FROM sums s WHERE length(s.loai_khoan) = 6),
    -- the khoản cells of the entered lines and their loại totals (an amount kept on the loại itself counts
    -- in the total only)
    leaf AS (
        SELECT a.ma_ct, a.loai, a.khoan, a.tien, a.tien_dv
          FROM amt a JOIN tpl t ON t.ma_ct = a.ma_ct AND t.chitiet IS DISTINCT FROM 'K'
         WHERE a.khoan <> '000'
        UNION ALL
        SELECT a.ma_ct, a.loai, '000', sum(a.tien), sum(a.tien_dv)
          FROM amt a JOIN tpl t ON t.ma_ct = a.ma_ct AND t.chitiet IS DISTINCT FROM 'K'
         GROUP BY a.ma_ct, a.loai),
    calc AS (
        SELECT f.ma_ct, l.loai, l.khoan, sum(f.dau * coalesce(l.tien, 0)) AS tien,
               sum(f.dau * l.tien_dv) AS tien_dv
          FROM kveth.pcongthuc_la('dmmaubc_d', pmau) f JOIN leaf l ON l.ma_ct = f.nguon_ct
         GROUP BY f.ma_ct, l.loai, l.khoan),
    cell AS (
        SELECT * FROM leaf UNION ALL SELECT * FROM calc)
    -- a line without amounts still gets one row
    SELECT t.ma_ct, t.stt, t.ten_hieu, t.ma_hieu, t.kieuin, t.chitiet, c.loai, c.khoan, c.tien, c.tien_dv,
           v_dt, CASE WHEN v_dt IS NOT NULL THEN pten_dt END
      FROM tpl t LEFT JOIN cell c ON c.ma_ct = t.ma_ct
     ORDER BY t.ma_ct COLLATE "C", c.loai COLLATE "C", c.khoan COLLATE "C";
    GET DIAGNOSTICS filled = ROW_COUNT;

    INSERT INTO tmplkps (ten_loai, ten, khoan, sokhoanps, loai_khoan, ord)
    SELECT 'Loại ' || k.loai,
           CASE WHEN k.khoan = '000' THEN 'Tổng số' ELSE 'Khoản ' || k.khoan END,
           k.khoan,
           CASE WHEN k.khoan = '000' THEN count(*) OVER (PARTITION BY k.loai) ELSE 0 END,
           k.loai || k.khoan,
           row_number() OVER (ORDER BY k.loai COLLATE "C", k.khoan COLLATE "C")
      FROM (SELECT DISTINCT q.loai, q.khoan FROM tmpb01qt1 q WHERE q.loai IS NOT NULL) k;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pqt_p1(text, integer, integer, text, text, text, text, text, text, text) IS
    'Phần I dạng bảng chéo: bảng tạm tmpb01qt1 (ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, loai, khoan, tien, tien_dv, ma_dt, ten_dt) có mọi dòng của mẫu pmau (dmmaubc_d), mỗi loại khoản có số một hàng (số phê duyệt tien, số đơn vị tien_dv) cộng qua các đơn vị được chọn, cùng hàng khoản 000 là tổng của loại; dòng không có số có một hàng với loai, khoan trống; dòng K tính theo công thức từ các dòng nhập, cột theo cột. Bảng tạm tmplkps (ten_loai, ten, khoan, sokhoanps, loai_khoan, ord): một cột mỗi loại khoản có trong tmpb01qt1, xếp theo loại rồi khoản (ord), mỗi loại mở đầu bằng cột tổng khoản 000 có sokhoanps là số cột của loại; trả về số hàng của tmpb01qt1';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb01qt(pnam integer, pqui integer, pma_dv2 text, pma_dv text, pma_khoi text)
RETURNS integer LANGUAGE plpgsql AS $$
BEGIN
    -- B01/BCQT is kept for the whole year only
    RETURN kveth.pqt_p1('b01qt', pnam, 0, pma_dv2, pma_dv, pma_khoi, NULL, NULL, 'B01QT', NULL);
END
$$;
COMMENT ON FUNCTION kveth.pb01qt(integer, integer, text, text, text) IS
    'B01/BCQT cả năm (b01qt quý 0; pqui không dùng) của đơn vị pma_dv, các đơn vị của khối pma_khoi, hoặc mọi đơn vị khi cả hai trống, theo mẫu B01QT vào bảng tạm tmpb01qt1 và các cột vào tmplkps (xem pqt_p1); trả về số hàng của tmpb01qt1';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb0qtp1(pnam integer, pqui integer, pma_dv2 text, pma_dv text, pma_khoi text,
                                         pma_bc text) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    -- part I of B01.1, B01.1a, B01.5, B01.5a, B01.9 or B01.9a
    RETURN kveth.pqt_p1('b0qtp1', pnam, pqui, pma_dv2, pma_dv, pma_khoi, NULL, pma_bc, pma_bc, NULL);
END
$$;
COMMENT ON FUNCTION kveth.pb0qtp1(integer, integer, text, text, text, text) IS
    'Phần I báo cáo pma_bc (B011QT, B011AQT, B015QT, B015AQT, B019QT, B0191QT; bảng b0qtp1) của quý pqui (0 là cả năm) của đơn vị pma_dv, các đơn vị của khối pma_khoi, hoặc mọi đơn vị, vào bảng tạm tmpb01qt1 và tmplkps (xem pqt_p1); trả về số hàng của tmpb01qt1';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb014qtp1(pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                           pma_khoi text, pma_dt text, pma_bc text) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    -- part I of B01.4 for one fee item or all of them
    RETURN kveth.pqt_p1('b014qtp1', pnam, pqui, pma_dv2, pma_dv, pma_khoi, pma_dt, pma_bc, pma_bc,
                        (SELECT m.ten_hieu FROM kveth.dmmucthu m
                          WHERE m.ma_dv2 = pma_dv2 AND m.nam = pnam AND m.ma_hieu = btrim(pma_dt)));
END
$$;
COMMENT ON FUNCTION kveth.pb014qtp1(integer, integer, text, text, text, text, text) IS
    'Phần I B01.4/BCQT (bảng b014qtp1, báo cáo pma_bc) của phí, lệ phí pma_dt (trống là mọi phí, lệ phí), quý pqui, đơn vị pma_dv, khối pma_khoi hoặc mọi đơn vị, vào bảng tạm tmpb01qt1 (ma_dt, ten_dt là phí đã chọn) và tmplkps (xem pqt_p1); trả về số hàng của tmpb01qt1';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb018qtp1(pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                           pma_khoi text, pma_dt text, pma_bc text) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    -- part I of B01.8 for one other funding source or all of them
    RETURN kveth.pqt_p1('b018qtp1', pnam, pqui, pma_dv2, pma_dv, pma_khoi, pma_dt, pma_bc, pma_bc,
                        (SELECT n.ten_hieu FROM kveth.dmnkpk n
                          WHERE n.ma_dv2 = pma_dv2 AND n.nam = pnam AND n.ma_hieu = btrim(pma_dt)));
END
$$;
COMMENT ON FUNCTION kveth.pb018qtp1(integer, integer, text, text, text, text, text) IS
    'Phần I B01.8/BCQT (bảng b018qtp1, báo cáo pma_bc) của nguồn kinh phí khác pma_dt (trống là mọi nguồn), quý pqui, đơn vị pma_dv, khối pma_khoi hoặc mọi đơn vị, vào bảng tạm tmpb01qt1 (ma_dt, ten_dt là nguồn đã chọn) và tmplkps (xem pqt_p1); trả về số hàng của tmpb01qt1';

CREATE OR REPLACE FUNCTION kveth.pqt_p2_so(pbang text, pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                           pma_khoi text, pma_dt text, pma_bc text)
RETURNS TABLE (loai varchar, khoan varchar, muc varchar, tieu_muc varchar, tiet varchar, ten_ct varchar,
               t1 numeric, t2 numeric, t3 numeric, t4 numeric, t5 numeric, t6 numeric, t7 numeric, t8 numeric,
               t9 numeric, l1 numeric, l2 numeric, l3 numeric, l4 numeric, l5 numeric, l6 numeric, l7 numeric,
               l8 numeric, l9 numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    -- the stored part-II rows of the chosen units; the line total tong stands as source 1
    IF pbang NOT IN ('b0qtp2', 'b014qtp2', 'b018qtp2') THEN
        RAISE EXCEPTION 'Bảng phần II % không hợp lệ', coalesce(pbang, '(trống)')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    RETURN QUERY EXECUTE format(
        'SELECT left(b.loai_khoan, 3)::varchar, substr(b.loai_khoan, 4, 3)::varchar, b.muc, b.tieu_muc, b.tiet, '
        '       b.ten_ct, b.tong_ps, b.tien2_ps, b.tien3_ps, b.tien4_ps, b.tien5_ps, b.tien6_ps, b.tien7_ps, '
        '       b.tien8_ps, b.tien9_ps, b.tong_lk, b.tien2_lk, b.tien3_lk, b.tien4_lk, b.tien5_lk, b.tien6_lk, '
        '       b.tien7_lk, b.tien8_lk, b.tien9_lk '
        '  FROM kveth.%I b '
        ' WHERE b.ma_dv2 = $1 AND b.nam = $2 AND b.qui = $3 AND b.ma_bc = $6 %s '
        '   AND (($4 IS NULL AND $5 IS NULL) OR b.ma_dv IN (SELECT c.ma_dv FROM kveth.pqt_dv_chon($1, $2, $4, $5) c))',
        pbang, CASE WHEN pbang = 'b0qtp2' THEN '' ELSE 'AND ($7 IS NULL OR b.ma_dt = $7)' END)
        USING pma_dv2, pnam, pqui, pma_dv, pma_khoi, pma_bc, pma_dt;
END
$$;
COMMENT ON FUNCTION kveth.pqt_p2_so(text, integer, integer, text, text, text, text, text) IS
    'Các dòng phần II đã lưu (bảng pbang: b0qtp2, b014qtp2, b018qtp2) của các đơn vị được chọn, báo cáo pma_bc, phí hoặc nguồn pma_dt (trống là tất cả); t1, l1 là tong_ps, tong_lk, t2 đến t9 và l2 đến l9 là tien2 đến tien9';

CREATE OR REPLACE FUNCTION kveth.pqt_p2(pbang text, pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                        pma_khoi text, pma_dt text, pma_bc text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- part II into TMPF0101QT: the stored sub-item rows summed over the chosen units, then per item its total
    -- (muc, no sub-item) and per classification its total (no muc), each exactly once, so that the rows
    -- without muc add up to the report's total
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.ptao_tmp_tmpf0101qt();
    INSERT INTO tmpf0101qt (loai, khoan, muc, tieu_muc, tiet, ten_ct, ten_lk,
                            tien1_ps, tien2_ps, tien3_ps, tien4_ps, tien5_ps, tien6_ps, tien7_ps, tien8_ps,
                            tien9_ps, tien1_lk, tien2_lk, tien3_lk, tien4_lk, tien5_lk, tien6_lk, tien7_lk,
                            tien8_lk, tien9_lk)
    WITH g AS (
        SELECT s.loai, s.khoan, s.muc, s.tieu_muc, s.tiet, GROUPING(s.muc, s.tieu_muc) AS muc_do,
               min(s.ten_ct) AS ten, min(s.ten_ct) FILTER (WHERE s.tieu_muc IS NULL) AS ten_muc,
               sum(s.t1) AS t1, sum(s.t2) AS t2, sum(s.t3) AS t3, sum(s.t4) AS t4, sum(s.t5) AS t5,
               sum(s.t6) AS t6, sum(s.t7) AS t7, sum(s.t8) AS t8, sum(s.t9) AS t9, sum(s.l1) AS l1,
               sum(s.l2) AS l2, sum(s.l3) AS l3, sum(s.l4) AS l4, sum(s.l5) AS l5, sum(s.l6) AS l6,
               sum(s.l7) AS l7, sum(s.l8) AS l8, sum(s.l9) AS l9
          FROM kveth.pqt_p2_so(pbang, pnam, pqui, pma_dv2, nullif(btrim(pma_dv), ''),
                               nullif(btrim(pma_khoi), ''), nullif(btrim(pma_dt), ''), pma_bc) s
         GROUP BY GROUPING SETS ((s.loai, s.khoan), (s.loai, s.khoan, s.muc),
                                 (s.loai, s.khoan, s.muc, s.tieu_muc, s.tiet)))
    SELECT g.loai, g.khoan, g.muc, g.tieu_muc, g.tiet,
           CASE g.muc_do WHEN 3 THEN 'Cộng khoản ' || g.khoan || coalesce(': ' || lk.ten_hieu, '')
                         WHEN 1 THEN coalesce(g.ten_muc, mc.ten_hieu, g.ten)
                         ELSE g.ten END,
           lk.ten_hieu, g.t1, g.t2, g.t3, g.t4, g.t5, g.t6, g.t7, g.t8, g.t9,
           g.l1, g.l2, g.l3, g.l4, g.l5, g.l6, g.l7, g.l8, g.l9
      FROM g
      LEFT JOIN kveth.dmlk lk ON lk.ma_dv2 = pma_dv2 AND lk.nam = pnam AND lk.ma_hieu = g.loai || g.khoan
      LEFT JOIN kveth.dmmucchi mc ON mc.ma_dv2 = pma_dv2 AND mc.nam = pnam AND mc.ma_hieu = g.muc
     -- an item's own row (no sub-item) is part of the item's total, not a detail of its own
     WHERE g.muc_do <> 0 OR g.tieu_muc IS NOT NULL;
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pqt_p2(text, integer, integer, text, text, text, text, text) IS
    'Phần II (bảng pbang: b0qtp2, b014qtp2, b018qtp2; báo cáo pma_bc; phí hoặc nguồn pma_dt, trống là tất cả) của quý pqui và các đơn vị được chọn vào bảng tạm TMPF0101QT: các tiểu mục cộng qua các đơn vị, mỗi mục một hàng tổng (tieu_muc trống), mỗi loại khoản một hàng tổng (muc trống) đúng một lần; tien1_ps, tien1_lk là tong_ps, tong_lk, tien2 đến tien9 theo nguồn; trả về số hàng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb0qtp2(pnam integer, pqui integer, pma_dv2 text, pma_dv text, pma_khoi text,
                                         pma_bc text) RETURNS integer
LANGUAGE sql AS $$
    SELECT kveth.pqt_p2('b0qtp2', pnam, pqui, pma_dv2, pma_dv, pma_khoi, NULL, pma_bc)
$$;
COMMENT ON FUNCTION kveth.pb0qtp2(integer, integer, text, text, text, text) IS
    'Phần II báo cáo pma_bc (bảng b0qtp2) vào bảng tạm TMPF0101QT (xem pqt_p2); trả về số hàng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb014qtp2(pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                           pma_khoi text, pma_dt text, pma_bc text) RETURNS integer
LANGUAGE sql AS $$
    SELECT kveth.pqt_p2('b014qtp2', pnam, pqui, pma_dv2, pma_dv, pma_khoi, pma_dt, pma_bc)
$$;
COMMENT ON FUNCTION kveth.pb014qtp2(integer, integer, text, text, text, text, text) IS
    'Phần II B01.4/BCQT (bảng b014qtp2) của phí, lệ phí pma_dt (trống là tất cả) vào bảng tạm TMPF0101QT (xem pqt_p2); trả về số hàng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb018qtp2(pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                           pma_khoi text, pma_dt text, pma_bc text) RETURNS integer
LANGUAGE sql AS $$
    SELECT kveth.pqt_p2('b018qtp2', pnam, pqui, pma_dv2, pma_dv, pma_khoi, pma_dt, pma_bc)
$$;
COMMENT ON FUNCTION kveth.pb018qtp2(integer, integer, text, text, text, text, text) IS
    'Phần II B01.8/BCQT (bảng b018qtp2) của nguồn kinh phí khác pma_dt (trống là tất cả) vào bảng tạm TMPF0101QT (xem pqt_p2); trả về số hàng';

CREATE OR REPLACE FUNCTION kveth.pf0101qt_gop(pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                              pma_khoi text, pten_muc boolean) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_dv constant text := nullif(btrim(pma_dv), '');
    v_khoi constant text := nullif(btrim(pma_khoi), '');
    filled integer;
BEGIN
    -- F01-01 into TMPF0101QT: the stored sub-item rows summed over the chosen units and, above them, a total
    -- row for each item, khoản, loại, funding kind and the whole report (the levels below left NULL)
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.ptao_tmp_tmpf0101qt();
    INSERT INTO tmpf0101qt (loai_kp, loai, khoan, muc, tieu_muc, tiet, ten_ct, ten_lk,
                            tien1_ps, tien2_ps, tien3_ps, tien4_ps, tien5_ps, tien6_ps, tien7_ps, tien8_ps,
                            tien9_ps, tien1_lk, tien2_lk, tien3_lk, tien4_lk, tien5_lk, tien6_lk, tien7_lk,
                            tien8_lk, tien9_lk)
    WITH src AS MATERIALIZED (
        SELECT f.loai_kp, coalesce(f.loai, left(f.loai_khoan, 3)) AS loai,
               coalesce(f.khoan, substr(f.loai_khoan, 4, 3)) AS khoan, f.muc, f.tieu_muc, f.tiet, f.ten_ct,
               f.tien1_ps, f.tien2_ps, f.tien3_ps, f.tien4_ps, f.tien5_ps, f.tien6_ps, f.tien7_ps, f.tien8_ps,
               f.tien9_ps, f.tien1_lk, f.tien2_lk, f.tien3_lk, f.tien4_lk, f.tien5_lk, f.tien6_lk, f.tien7_lk,
               f.tien8_lk, f.tien9_lk
          FROM kveth.f0101qt f
         WHERE f.ma_dv2 = pma_dv2 AND f.nam = pnam AND f.qui = pqui
           AND ((v_dv IS NULL AND v_khoi IS NULL)
                OR f.ma_dv IN (SELECT c.ma_dv FROM kveth.pqt_dv_chon(pma_dv2, pnam, v_dv, v_khoi) c))),
    g AS (
        SELECT s.loai_kp, s.loai, s.khoan, s.muc, s.tieu_muc, s.tiet,
               GROUPING(s.loai_kp, s.loai, s.khoan, s.muc, s.tieu_muc) AS muc_do,
               min(s.ten_ct) AS ten, min(s.ten_ct) FILTER (WHERE s.tieu_muc IS NULL) AS ten_muc,
               sum(s.tien1_ps) AS t1, sum(s.tien2_ps) AS t2, sum(s.tien3_ps) AS t3, sum(s.tien4_ps) AS t4,
               sum(s.tien5_ps) AS t5, sum(s.tien6_ps) AS t6, sum(s.tien7_ps) AS t7, sum(s.tien8_ps) AS t8,
               sum(s.tien9_ps) AS t9, sum(s.tien1_lk) AS l1, sum(s.tien2_lk) AS l2, sum(s.tien3_lk) AS l3,
               sum(s.tien4_lk) AS l4, sum(s.tien5_lk) AS l5, sum(s.tien6_lk) AS l6, sum(s.tien7_lk) AS l7,
               sum(s.tien8_lk) AS l8, sum(s.tien9_lk) AS l9
          FROM src s
         GROUP BY GROUPING SETS ((), (s.loai_kp), (s.loai_kp, s.loai), (s.loai_kp, s.loai, s.khoan),
                                 (s.loai_kp, s.loai, s.khoan, s.muc),
                                 (s.loai_kp, s.loai, s.khoan, s.muc, s.tieu_muc, s.tiet)))
    SELECT g.loai_kp, g.loai, g.khoan, g.muc, g.tieu_muc, g.tiet,
           CASE g.muc_do
               WHEN 31 THEN 'Tổng cộng'
               WHEN 15 THEN CASE WHEN g.loai_kp = '01' THEN 'I. Kinh phí thường xuyên/tự chủ'
                                 ELSE 'II. Kinh phí không thường xuyên/không tự chủ' END
               WHEN 7 THEN 'Loại ' || g.loai
               WHEN 3 THEN coalesce(lk.ten_hieu, 'Khoản ' || g.khoan)
               WHEN 1 THEN CASE WHEN pten_muc THEN coalesce(mc.ten_hieu, g.ten_muc) ELSE coalesce(g.ten_muc, mc.ten_hieu) END
               ELSE CASE WHEN pten_muc THEN coalesce(tm.ten_hieu, g.ten) ELSE g.ten END
           END,
           lk.ten_hieu, g.t1, g.t2, g.t3, g.t4, g.t5, g.t6, g.t7, g.t8, g.t9,
           g.l1, g.l2, g.l3, g.l4, g.l5, g.l6, g.l7, g.l8, g.l9
      FROM g
      LEFT JOIN kveth.dmlk lk ON lk.ma_dv2 = pma_dv2 AND lk.nam = pnam AND lk.ma_hieu = g.loai || g.khoan
      LEFT JOIN kveth.dmmucchi mc ON mc.ma_dv2 = pma_dv2 AND mc.nam = pnam AND mc.ma_hieu = g.muc
      LEFT JOIN kveth.dmmucchi tm ON tm.ma_dv2 = pma_dv2 AND tm.nam = pnam AND tm.ma_hieu = g.tieu_muc
     -- an item's own row (no sub-item) is part of the item's total, not a detail of its own
     WHERE g.muc_do <> 0 OR g.tieu_muc IS NOT NULL;
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pf0101qt_gop(integer, integer, text, text, text, boolean) IS
    'F01-01/BCQT (bảng f0101qt) của quý pqui và các đơn vị được chọn vào bảng tạm TMPF0101QT: các tiểu mục cộng qua các đơn vị, cùng một hàng tổng cho mỗi mục (tieu_muc trống), khoản (muc trống), loại (khoan trống), loại kinh phí (loai trống, "I. ..." / "II. ...") và cả báo cáo (loai_kp trống); tên mục, tiểu mục lấy từ danh mục mục chi khi pten_muc, từ dòng đã lưu khi không; trả về số hàng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pf0101qt(pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                          ptinh_tiet integer, pma_khoi text) RETURNS integer
LANGUAGE sql AS $$
    -- ptinh_tiet is kept for its callers, which always pass NULL: every stored detail is printed
    SELECT kveth.pf0101qt_gop(pnam, pqui, pma_dv2, pma_dv, pma_khoi, false)
$$;
COMMENT ON FUNCTION kveth.pf0101qt(integer, integer, text, text, integer, text) IS
    'F01-01/BCQT với tên các dòng như đã lưu vào bảng tạm TMPF0101QT (xem pf0101qt_gop); ptinh_tiet không dùng; trả về số hàng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pf0101qtml(pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                            ptinh_tiet integer, pma_khoi text) RETURNS integer
LANGUAGE sql AS $$
    SELECT kveth.pf0101qt_gop(pnam, pqui, pma_dv2, pma_dv, pma_khoi, true)
$$;
COMMENT ON FUNCTION kveth.pf0101qtml(integer, integer, text, text, integer, text) IS
    'F01-01/BCQT với tên mục, tiểu mục theo danh mục mục chi của năm (dmmucchi) vào bảng tạm TMPF0101QT (xem pf0101qt_gop); ptinh_tiet không dùng; trả về số hàng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb013qtp1(pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                           pma_khoi text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_dv constant text := nullif(btrim(pma_dv), '');
    v_khoi constant text := nullif(btrim(pma_khoi), '');
    filled integer;
BEGIN
    -- B01.3 into tmpb01qt1: the template's lines with the entered amounts summed over the chosen units and
    -- the 'K' lines computed from those sums; tien is the line's total of the three groups
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.ptao_tmp_tmpb01qt1();
    INSERT INTO tmpb01qt1 (ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, nannd, ncsnd, ntb, nannd_dv,
                           ncsnd_dv, ntb_dv, tien)
    WITH tpl AS (
        SELECT m.ma_ct, m.stt, m.ten_hieu, m.ma_hieu, m.kieuin, m.chitiet
          FROM kveth.dmmaubc_d m WHERE m.ma_bc = 'B013QT'),
    sums AS MATERIALIZED (
        SELECT b.ma_ct, sum(b.nannd) AS nannd, sum(b.ncsnd) AS ncsnd, sum(b.ntb) AS ntb,
               sum(b.nannd_dv) AS nannd_dv, sum(b.ncsnd_dv) AS ncsnd_dv, sum(b.ntb_dv) AS ntb_dv
          FROM kveth.b013qtp1 b
         WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = pqui
           AND ((v_dv IS NULL AND v_khoi IS NULL)
                OR b.ma_dv IN (SELECT c.ma_dv FROM kveth.pqt_dv_chon(pma_dv2, pnam, v_dv, v_khoi) c))
         GROUP BY b.ma_ct),
    calc AS (
        SELECT f.ma_ct, sum(f.dau * coalesce(s.nannd, 0)) AS nannd, sum(f.dau * coalesce(s.ncsnd, 0)) AS ncsnd,
               sum(f.dau * coalesce(s.ntb, 0)) AS ntb, sum(f.dau * coalesce(s.nannd_dv, 0)) AS nannd_dv,
               sum(f.dau * coalesce(s.ncsnd_dv, 0)) AS ncsnd_dv, sum(f.dau * coalesce(s.ntb_dv, 0)) AS ntb_dv
          FROM kveth.pcongthuc_la('dmmaubc_d', 'B013QT') f LEFT JOIN sums s ON s.ma_ct = f.nguon_ct
         GROUP BY f.ma_ct),
    line AS (
        SELECT t.*, CASE WHEN t.chitiet = 'K' THEN c.nannd ELSE s.nannd END AS nannd,
               CASE WHEN t.chitiet = 'K' THEN c.ncsnd ELSE s.ncsnd END AS ncsnd,
               CASE WHEN t.chitiet = 'K' THEN c.ntb ELSE s.ntb END AS ntb,
               CASE WHEN t.chitiet = 'K' THEN c.nannd_dv ELSE s.nannd_dv END AS nannd_dv,
               CASE WHEN t.chitiet = 'K' THEN c.ncsnd_dv ELSE s.ncsnd_dv END AS ncsnd_dv,
               CASE WHEN t.chitiet = 'K' THEN c.ntb_dv ELSE s.ntb_dv END AS ntb_dv
          FROM tpl t LEFT JOIN sums s ON s.ma_ct = t.ma_ct LEFT JOIN calc c ON c.ma_ct = t.ma_ct)
    SELECT l.ma_ct, l.stt, l.ten_hieu, l.ma_hieu, l.kieuin, l.chitiet, l.nannd, l.ncsnd, l.ntb, l.nannd_dv,
           l.ncsnd_dv, l.ntb_dv,
           -- a heading without any amount keeps an empty total
           CASE WHEN num_nonnulls(l.nannd, l.ncsnd, l.ntb) > 0
                THEN coalesce(l.nannd, 0) + coalesce(l.ncsnd, 0) + coalesce(l.ntb, 0) END
      FROM line l
     ORDER BY l.ma_ct COLLATE "C";
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb013qtp1(integer, integer, text, text, text) IS
    'B01.3/BCQT (bảng b013qtp1) của quý pqui và các đơn vị được chọn vào bảng tạm tmpb01qt1 (ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, nannd, ncsnd, ntb và số đơn vị nannd_dv, ncsnd_dv, ntb_dv, tien = nannd + ncsnd + ntb): mọi dòng của mẫu B013QT, dòng nhập cộng qua các đơn vị, dòng K tính theo công thức từ các số đã cộng; trả về số hàng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb06bh(pnam integer, pqui integer, pma_dv2 text, pma_dv text, pma_khoi text,
                                        pma_bc text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_dv constant text := nullif(btrim(pma_dv), '');
    v_khoi constant text := nullif(btrim(pma_khoi), '');
    filled integer;
BEGIN
    -- one B06/BHXH family report into tmpb01qt1: the template's lines with the stored amounts summed over the
    -- chosen units (computed lines as the editors keep them, which is their sum's formula)
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.ptao_tmp_tmpb01qt1();
    INSERT INTO tmpb01qt1 (ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, so_ps, so_lk, sn_ps, sn_lk, so_ps_dv)
    WITH sums AS MATERIALIZED (
        SELECT b.ma_ct, sum(b.so_ps) AS so_ps, sum(b.so_lk) AS so_lk, sum(b.sn_ps) AS sn_ps,
               sum(b.sn_lk) AS sn_lk, sum(b.so_ps_dv) AS so_ps_dv
          FROM kveth.b06bh b
         WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = pqui AND b.ma_bc = pma_bc
           AND ((v_dv IS NULL AND v_khoi IS NULL)
                OR b.ma_dv IN (SELECT c.ma_dv FROM kveth.pqt_dv_chon(pma_dv2, pnam, v_dv, v_khoi) c))
         GROUP BY b.ma_ct)
    SELECT m.ma_ct, m.stt, m.ten_hieu, m.ma_hieu, m.kieuin, m.chitiet, s.so_ps, s.so_lk, s.sn_ps, s.sn_lk,
           s.so_ps_dv
      FROM kveth.dmmaubc_d m LEFT JOIN sums s ON s.ma_ct = m.ma_ct
     WHERE m.ma_bc = pma_bc
     ORDER BY m.ma_ct COLLATE "C";
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb06bh(integer, integer, text, text, text, text) IS
    'Báo cáo pma_bc của nhóm B06/BHXH (B06H1, B06H2, B061BH, B062BH; bảng b06bh) của quý pqui và các đơn vị được chọn vào bảng tạm tmpb01qt1 (ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, so_ps, so_lk, sn_ps, sn_lk, so_ps_dv; loai, khoan trống): mọi dòng của mẫu pma_bc, số đã lưu cộng qua các đơn vị; gọi lại thì bảng chỉ còn các dòng của lần gọi sau; trả về số hàng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb061bh2(pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                          pma_khoi text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_dv constant text := nullif(btrim(pma_dv), '');
    v_khoi constant text := nullif(btrim(pma_khoi), '');
    filled integer;
BEGIN
    -- B06.1 part II into TMPF0101QT: the details summed over the chosen units and a total row per item
    -- (no sub-item); the names are the expense items' of the year. The editor makes a row for every sub-item
    -- of every item: only those with a figure, and the items holding them, are printed.
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.ptao_tmp_tmpf0101qt();
    INSERT INTO tmpf0101qt (muc, tieu_muc, tiet, ten_ct, tien1_ps)
    WITH g AS (
        SELECT b.muc, b.tieu_muc, b.tiet, GROUPING(b.tieu_muc) AS muc_do, sum(b.so_ps) AS so_ps
          FROM kveth.b061bh2 b
         WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = pqui
           AND ((v_dv IS NULL AND v_khoi IS NULL)
                OR b.ma_dv IN (SELECT c.ma_dv FROM kveth.pqt_dv_chon(pma_dv2, pnam, v_dv, v_khoi) c))
         GROUP BY GROUPING SETS ((b.muc), (b.muc, b.tieu_muc, b.tiet))
        HAVING bool_or(coalesce(b.so_ps, 0) <> 0))
    SELECT g.muc, g.tieu_muc, g.tiet, m.ten_hieu, g.so_ps
      FROM g
      LEFT JOIN kveth.dmmucchi m ON m.ma_dv2 = pma_dv2 AND m.nam = pnam
                                AND m.ma_hieu = coalesce(g.tieu_muc, g.muc)
     WHERE g.muc_do = 1 OR g.tieu_muc IS NOT NULL;
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb061bh2(integer, integer, text, text, text) IS
    'Phần II B06.1/BHXH (bảng b061bh2) của quý pqui và các đơn vị được chọn vào bảng tạm TMPF0101QT (muc, tieu_muc, tiet, ten_ct, tien1_ps = so_ps): các tiểu mục có số liệu cộng qua các đơn vị, mỗi mục có số liệu một hàng tổng với tieu_muc trống; trả về số hàng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb071qt(pnam integer, pqui integer, pma_dv2 text, pma_dv text, pma_khoi text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    v_dv constant text := nullif(btrim(pma_dv), '');
    v_khoi constant text := nullif(btrim(pma_khoi), '');
    filled integer;
BEGIN
    -- B07 part I into TMPF0271: the stored rows summed over the chosen units by classification, item,
    -- sub-item and detail; an item's heading row without amounts is left to the layout's item heading
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.ptao_tmp_tmpf0271();
    INSERT INTO tmpf0271 (loai_khoan, loai, khoan, muc, tieu_muc, tiet, ten_ct, ten_lk, ten_muc, cot06, cot07,
                          cot08, cot09, cot10, cot11, cot12, cot13, cot14, cot15, cot16, cot17)
    WITH src AS MATERIALIZED (
        SELECT b.loai_khoan, b.muc, b.tieu_muc, b.tiet, min(b.ten_ct) AS ten_ct, sum(b.cot06) AS cot06,
               sum(b.cot07) AS cot07, sum(b.cot08) AS cot08, sum(b.cot09) AS cot09, sum(b.cot10) AS cot10,
               sum(b.cot11) AS cot11, sum(b.cot12) AS cot12, sum(b.cot13) AS cot13, sum(b.cot14) AS cot14,
               sum(b.cot15) AS cot15, sum(b.cot16) AS cot16, sum(b.cot17) AS cot17
          FROM kveth.b071qt b
         WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = pqui
           AND ((v_dv IS NULL AND v_khoi IS NULL)
                OR b.ma_dv IN (SELECT c.ma_dv FROM kveth.pqt_dv_chon(pma_dv2, pnam, v_dv, v_khoi) c))
         GROUP BY b.loai_khoan, b.muc, b.tieu_muc, b.tiet),
    heading AS (
        SELECT s.loai_khoan, s.muc, min(s.ten_ct) FILTER (WHERE s.tieu_muc IS NULL) AS ten_muc,
               bool_or(s.tieu_muc IS NOT NULL) AS has_sub_items
          FROM src s GROUP BY s.loai_khoan, s.muc)
    SELECT s.loai_khoan, left(s.loai_khoan, 3), substr(s.loai_khoan, 4, 3), s.muc, s.tieu_muc, s.tiet,
           s.ten_ct, lk.ten_hieu, coalesce(h.ten_muc, mt.ten_hieu), s.cot06, s.cot07, s.cot08, s.cot09, s.cot10,
           s.cot11, s.cot12, s.cot13, s.cot14, s.cot15, s.cot16, s.cot17
      FROM src s
      JOIN heading h ON h.loai_khoan = s.loai_khoan AND h.muc = s.muc
      LEFT JOIN kveth.dmlk lk ON lk.ma_dv2 = pma_dv2 AND lk.nam = pnam AND lk.ma_hieu = s.loai_khoan
      LEFT JOIN kveth.dmmucthu mt ON mt.ma_dv2 = pma_dv2 AND mt.nam = pnam AND mt.ma_hieu = s.muc
     WHERE s.tieu_muc IS NOT NULL OR NOT h.has_sub_items
        OR num_nonnulls(s.cot06, s.cot07, s.cot08, s.cot09, s.cot10, s.cot11, s.cot12, s.cot13, s.cot14,
                        s.cot15, s.cot16, s.cot17) > 0;
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb071qt(integer, integer, text, text, text) IS
    'Phần I B07/BCQT (bảng b071qt) của quý pqui và các đơn vị được chọn vào bảng tạm TMPF0271 (loai_khoan, loai, khoan, muc, tieu_muc, tiet, ten_ct, cot06 đến cot17, cùng tên loại khoản ten_lk và tên mục ten_muc): số đã lưu cộng qua các đơn vị theo loại khoản, mục, tiểu mục, tiết; dòng tiêu đề của mục không có số bị bỏ khi mục có tiểu mục; trả về số hàng';
