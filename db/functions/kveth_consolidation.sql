-- The consolidated statements that the treasury export and the reports read: each fills one report
-- temporary table of the request through its creator and returns the number of lines it wrote.
--
-- Choices the callers leave open, taken here:
-- - Units are those of the consolidating unit's catalogue of the year (dmdv); a unit counts with one source
--   per statement (dmnguonth: its B0xTCTH when stored, else its B0xTC), K lines included.
-- - Every template line gets a row; a line no unit has gets 0, so a year without data gives zero lines, not
--   an error.
-- - B01 after eliminations: a line present in the year's S02/BTH worksheet takes so_cong - so_tru from it;
--   a line the worksheet lacks, or every line when there is no worksheet, takes the units' sum.
-- - B02 has no elimination; B05 has no consolidated form, so pb05tc sums the units' B05TC whatever ploai_bc.
-- - pb04atc, pb05tc, pc08: pma_dv selects one unit, else pma_khoi the units of that block, else (both null)
--   every unit of the catalogue; the quarter is pqui, 0 (the whole year) when null.
-- - pb04tcth2 leaves out the lines kept out of the consolidated notes (cot_tc), as its editor does.

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb01tcth(pnam integer, pma_dv2 text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- consolidated B01 into tmpb01tc1, after the worksheet's eliminations
    PERFORM kveth.ptao_tmp_tmpb01tc1();
    INSERT INTO tmpb01tc1 (ma_ct, ma_hieu, stt, ten_hieu, thuyet_minh, kieuin, chitiet, so_dau, so_cuoi)
    SELECT m.ma_ct, m.ma_hieu, m.stt, m.ten_hieu, m.thuyet_minh, m.kieuin, m.chitiet,
           coalesce(a.so_dau, 0),
           CASE WHEN w.ma_hieu IS NOT NULL THEN w.con_lai ELSE coalesce(a.so_cuoi, 0) END
      FROM kveth.dmmaubctc m
      LEFT JOIN kveth.ptonghop_b0tc(pma_dv2, pnam, 0, 'B01TCTH') a ON a.khoa = m.ma_hieu
      LEFT JOIN (SELECT s.ma_hieu, sum(coalesce(s.so_cong, 0) - coalesce(s.so_tru, 0)) AS con_lai
                   FROM kveth.s02bth s
                  WHERE s.ma_dv2 = pma_dv2 AND s.nam = pnam AND s.ma_hieu IS NOT NULL
                  GROUP BY s.ma_hieu) w ON w.ma_hieu = m.ma_hieu
     WHERE m.ma_bc = 'B01TC'
     ORDER BY m.ma_ct COLLATE "C";
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb01tcth(integer, text) IS
    'B01/BCTC tổng hợp vào bảng tạm tmpb01tc1, một dòng mỗi dòng mẫu B01TC (ma_ct của B01TC). '
    'so_dau = tổng số đầu năm các dòng quý 0 cùng ma_hieu của các đơn vị trong danh mục đơn vị năm đó (mỗi đơn vị B01TCTH nếu đã lưu, nếu không B01TC; dòng K cũng cộng). '
    'so_cuoi = so_cong - so_tru của dòng cùng ma_hieu trong S02/BTH của đơn vị tổng hợp năm đó khi bảng có dòng ấy, nếu không thì tổng số cuối năm của các đơn vị như trên. '
    'Dòng không có số nhận 0. Trả về số dòng.';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb02tcth(pnam integer, pma_dv2 text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- consolidated B02 into tmpb01tc1: the units' sum
    PERFORM kveth.ptao_tmp_tmpb01tc1();
    INSERT INTO tmpb01tc1 (ma_ct, ma_hieu, stt, ten_hieu, thuyet_minh, kieuin, chitiet, so_dau, so_cuoi)
    SELECT m.ma_ct, m.ma_hieu, m.stt, m.ten_hieu, m.thuyet_minh, m.kieuin, m.chitiet,
           coalesce(a.so_dau, 0), coalesce(a.so_cuoi, 0)
      FROM kveth.dmmaubctc m
      LEFT JOIN kveth.ptonghop_b0tc(pma_dv2, pnam, 0, 'B02TCTH') a ON a.khoa = m.ma_hieu
     WHERE m.ma_bc = 'B02TC'
     ORDER BY m.ma_ct COLLATE "C";
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb02tcth(integer, text) IS
    'B02/BCTC tổng hợp vào bảng tạm tmpb01tc1, một dòng mỗi dòng mẫu B02TC: so_dau, so_cuoi = tổng các dòng quý 0 cùng ma_hieu '
    'của các đơn vị trong danh mục đơn vị năm đó (mỗi đơn vị B02TCTH nếu đã lưu, nếu không B02TC; dòng K cũng cộng); không có loại trừ. '
    'Dòng không có số nhận 0. Trả về số dòng.';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb03btcth(pnam integer, pma_dv2 text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- the stored consolidated B03 into tmpb01tc1, made first when nobody has opened it yet
    PERFORM kveth.pinsertb03tcth(pma_dv2, pnam, NULL);
    PERFORM kveth.ptao_tmp_tmpb01tc1();
    INSERT INTO tmpb01tc1 (ma_ct, ma_hieu, stt, ten_hieu, thuyet_minh, kieuin, chitiet, so_dau, so_cuoi)
    SELECT t.ma_ct, m.ma_hieu, m.stt, m.ten_hieu, m.thuyet_minh, m.kieuin, m.chitiet,
           coalesce(t.so_dau, 0), coalesce(t.so_cuoi, 0)
      FROM kveth.b0tcth t
      JOIN kveth.dmmaubctc m ON m.ma_bc = t.ma_bc AND m.ma_ct = t.ma_ct
     WHERE t.ma_dv2 = pma_dv2 AND t.nam = pnam AND t.ma_bc = 'B03TCTH'
     ORDER BY t.ma_ct COLLATE "C";
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb03btcth(integer, text) IS
    'B03/BCTC tổng hợp vào bảng tạm tmpb01tc1: các dòng B03TCTH đã lưu trong b0tcth của đơn vị tổng hợp năm đó (kể cả số người dùng đã sửa), '
    'với chỉ tiêu, mã số của mẫu; trước đó gọi pinsertb03tcth(pma_dv2, pnam, NULL) để các dòng có dù chưa ai mở. Trả về số dòng.';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb04tcth2(pnam integer, pma_dv2 text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- the stored consolidated notes into tmpb04tc, made first when nobody has opened them yet
    PERFORM kveth.pinsertb04tcth(pma_dv2, pnam, NULL);
    PERFORM kveth.ptao_tmp_tmpb04tc();
    INSERT INTO tmpb04tc (ma_ct, ma_ct0, stt, ma_hieu, ten_hieu, so_dau, so_cuoi)
    SELECT t.ma_ct, m.ma_ct0, m.stt, m.ma_hieu, m.ten_hieu, coalesce(t.so_dau, 0), coalesce(t.so_cuoi, 0)
      FROM kveth.b0tcth t
      JOIN kveth.dmmaubctc m ON m.ma_bc = t.ma_bc AND m.ma_ct = t.ma_ct
     WHERE t.ma_dv2 = pma_dv2 AND t.nam = pnam AND t.ma_bc = 'B04TCTH' AND t.cot_tc IS NULL
     ORDER BY t.ma_ct COLLATE "C";
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb04tcth2(integer, text) IS
    'B04/BCTC tổng hợp vào bảng tạm tmpb04tc: các dòng B04TCTH đã lưu trong b0tcth của đơn vị tổng hợp năm đó, trừ dòng có cot_tc, '
    'với chỉ tiêu, mã số của mẫu; trước đó gọi pinsertb04tcth(pma_dv2, pnam, NULL) để các dòng có dù chưa ai mở. '
    'Chỉ so_dau, so_cuoi có số (b0tcth không có cột chi tiết). Trả về số dòng.';

CREATE OR REPLACE FUNCTION kveth.pdonvi_chon(pma_dv2 text, pnam integer, pma_dv text, pma_khoi text)
RETURNS TABLE (ma_dv varchar) LANGUAGE sql STABLE AS $$
    -- one unit, the units of a block, or every unit of the year's catalogue
    SELECT d.ma_hieu FROM kveth.dmdv d
     WHERE d.ma_dv2 = pma_dv2 AND d.nam = pnam
       AND (pma_dv IS NULL OR d.ma_hieu = pma_dv)
       AND (pma_dv IS NOT NULL OR pma_khoi IS NULL OR d.ma_khoi = pma_khoi)
$$;
COMMENT ON FUNCTION kveth.pdonvi_chon(text, integer, text, text) IS
    'Các đơn vị được chọn trong danh mục đơn vị năm pnam của pma_dv2: đơn vị pma_dv; khi pma_dv trống, các đơn vị thuộc khối pma_khoi; khi cả hai trống, mọi đơn vị';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb04atc(pnam integer, pqui integer, pma_dv2 text, pma_dv text DEFAULT NULL::text,
                                         pma_khoi text DEFAULT NULL::text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- B04a of a unit, a block or every unit into tmpb01tc1
    PERFORM kveth.ptao_tmp_tmpb01tc1();
    INSERT INTO tmpb01tc1 (ma_ct, ma_hieu, stt, ten_hieu, thuyet_minh, kieuin, chitiet, so_dau, so_cuoi,
                           cot1, cot2, cot3, cot4, cot5, cot6, cot7, cot8, cot9, tong_cong)
    SELECT m.ma_ct, m.ma_hieu, m.stt, m.ten_hieu, m.thuyet_minh, m.kieuin, m.chitiet,
           coalesce(a.so_dau, 0), coalesce(a.so_cuoi, 0), coalesce(a.cot1, 0), coalesce(a.cot2, 0),
           coalesce(a.cot3, 0), coalesce(a.cot4, 0), coalesce(a.cot5, 0), coalesce(a.cot6, 0),
           coalesce(a.cot7, 0), coalesce(a.cot8, 0), coalesce(a.cot9, 0), coalesce(a.tong_cong, 0)
      FROM kveth.dmmaubctc m
      LEFT JOIN (SELECT b.ma_ct, sum(b.so_dau) AS so_dau, sum(b.so_cuoi) AS so_cuoi, sum(b.cot1) AS cot1,
                        sum(b.cot2) AS cot2, sum(b.cot3) AS cot3, sum(b.cot4) AS cot4, sum(b.cot5) AS cot5,
                        sum(b.cot6) AS cot6, sum(b.cot7) AS cot7, sum(b.cot8) AS cot8, sum(b.cot9) AS cot9,
                        sum(b.tong_cong) AS tong_cong
                   FROM kveth.pdonvi_chon(pma_dv2, pnam, pma_dv, pma_khoi) d
                   JOIN kveth.b0tc b ON b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.ma_bc = 'B04ATC'
                                    AND b.ma_dv = d.ma_dv AND b.qui = coalesce(pqui, 0)
                  GROUP BY b.ma_ct) a ON a.ma_ct = m.ma_ct
     WHERE m.ma_bc = 'B04ATC'
     ORDER BY m.ma_ct COLLATE "C";
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb04atc(integer, integer, text, text, text) IS
    'B04a/BCTC vào bảng tạm tmpb01tc1, một dòng mỗi dòng mẫu B04ATC: so_dau, so_cuoi, cot1..cot9, tong_cong = tổng các dòng B04ATC cùng ma_ct, '
    'quý pqui (0 khi trống), của đơn vị pma_dv, hoặc các đơn vị khối pma_khoi, hoặc mọi đơn vị trong danh mục đơn vị năm đó khi cả hai trống. '
    'Dòng không có số nhận 0. Trả về số dòng.';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb05tc(pnam integer, pqui integer, pma_dv2 text, pma_dv text DEFAULT NULL::text,
                                        pma_khoi text DEFAULT NULL::text, ploai_bc integer DEFAULT NULL::integer)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- B05 of a unit, a block or every unit into tmpb05tc; there is no consolidated B05 to prefer
    PERFORM kveth.ptao_tmp_tmpb05tc();
    INSERT INTO tmpb05tc (ma_ct, tk411, tk413, tk421, tk4311, tk4318, tk4681, tk4688)
    SELECT m.ma_ct, coalesce(a.tk411, 0), coalesce(a.tk413, 0), coalesce(a.tk421, 0), coalesce(a.tk4311, 0),
           coalesce(a.tk4318, 0), coalesce(a.tk4681, 0), coalesce(a.tk4688, 0)
      FROM kveth.dmmaubctc m
      LEFT JOIN (SELECT b.ma_ct, sum(b.tk411) AS tk411, sum(b.tk413) AS tk413, sum(b.tk421) AS tk421,
                        sum(b.tk4311) AS tk4311, sum(b.tk4318) AS tk4318, sum(b.tk4681) AS tk4681,
                        sum(b.tk4688) AS tk4688
                   FROM kveth.pdonvi_chon(pma_dv2, pnam, pma_dv, pma_khoi) d
                   JOIN kveth.b0tc b ON b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.ma_bc = 'B05TC'
                                    AND b.ma_dv = d.ma_dv AND b.qui = coalesce(pqui, 0)
                  GROUP BY b.ma_ct) a ON a.ma_ct = m.ma_ct
     WHERE m.ma_bc = 'B05TC'
     ORDER BY m.ma_ct COLLATE "C";
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb05tc(integer, integer, text, text, text, integer) IS
    'B05/BCTC vào bảng tạm tmpb05tc, một dòng mỗi dòng mẫu B05TC: tk411..tk4688 = tổng các dòng B05TC cùng ma_ct, quý pqui (0 khi trống), '
    'của đơn vị pma_dv, hoặc các đơn vị khối pma_khoi, hoặc mọi đơn vị trong danh mục đơn vị năm đó khi cả hai trống. '
    'Không có B05 tổng hợp nên ploai_bc = 1 (tổng hợp) cũng cộng B05TC của các đơn vị, không loại trừ. Dòng không có số nhận 0. Trả về số dòng.';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pc08(pnam integer, pma_dv2 text, pma_dv text DEFAULT NULL::text,
                                      pma_khoi text DEFAULT NULL::text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- C08 of a unit, a block or every unit into tmpc08
    PERFORM kveth.ptao_tmp_tmpc08();
    INSERT INTO tmpc08 (ma_ct, ma_hieu, so_dau, so_cuoi, stt, ten_hieu, chitiet, congthuc, kieuin, thuyet_minh)
    SELECT m.ma_ct, m.ma_hieu, coalesce(a.so_dau, 0), coalesce(a.so_cuoi, 0), m.stt, m.ten_hieu, m.chitiet,
           m.congthuc, m.kieuin, m.thuyet_minh
      FROM kveth.dmmaubctc m
      LEFT JOIN (SELECT b.ma_ct, sum(b.so_dau) AS so_dau, sum(b.so_cuoi) AS so_cuoi
                   FROM kveth.pdonvi_chon(pma_dv2, pnam, pma_dv, pma_khoi) d
                   JOIN kveth.b0tc b ON b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.ma_bc = 'C08'
                                    AND b.ma_dv = d.ma_dv AND b.qui = 0
                  GROUP BY b.ma_ct) a ON a.ma_ct = m.ma_ct
     WHERE m.ma_bc = 'C08'
     ORDER BY m.ma_ct COLLATE "C";
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pc08(integer, text, text, text) IS
    'C08 vào bảng tạm tmpc08, một dòng mỗi dòng mẫu C08: so_dau, so_cuoi = tổng các dòng C08 cả năm (quý 0) cùng ma_ct '
    'của đơn vị pma_dv, hoặc các đơn vị khối pma_khoi, hoặc mọi đơn vị trong danh mục đơn vị năm đó khi cả hai trống. '
    'Dòng không có số nhận 0. Trả về số dòng.';
