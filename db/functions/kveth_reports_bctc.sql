-- Report functions of the financial statements B02, B03/B03a, the S02/BTH worksheet and the supplementary
-- information B01/BSTT. Each fills the report temporary tables that the selects after it in the same request
-- read, and returns the rows written.
--
-- Choices the callers leave open, taken here:
-- - B03/BCTC and B03a/BCTC print the same stored cash-flow statement (units keep it as B03TC on the B03TC
--   lines); no report code means the statement intermediate units sent up (B03TCTH on its own template).
-- - B01/BSTT has no other source: its two parts are the stored b0tc rows B01BSTT1 and B01BSTT2 on the
--   lines of the templates of the same codes. Nothing stores such rows yet, so the report stays empty
--   until units send it.

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pbctc_dong(pnam integer, pqui integer, pma_dv2 text, pma_dv text, pma_khoi text,
                                            pma_mau text, pma_bc text)
RETURNS TABLE (ma_ct varchar, stt varchar, ma_hieu varchar, ten_hieu varchar, thuyet_minh varchar,
               so_cuoi numeric, so_dau numeric, kieuin varchar, chitiet varchar)
LANGUAGE sql STABLE AS $$
    -- the stored statements pma_bc of the chosen units summed on the lines of template pma_mau; 'K' lines
    -- from their formulas over those sums (stored 'K' amounts are never taken)
    WITH tpl AS (
        SELECT m.ma_ct, m.stt, m.ma_hieu, m.ten_hieu, m.thuyet_minh, m.kieuin, m.chitiet
          FROM kveth.dmmaubctc m WHERE m.ma_bc = pma_mau),
    src AS (
        SELECT b.ma_ct, sum(b.so_cuoi) AS so_cuoi, sum(b.so_dau) AS so_dau
          FROM kveth.b0tc b
         WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = coalesce(pqui, 0) AND b.ma_bc = pma_bc
           AND (nullif(btrim(pma_dv), '') IS NULL OR b.ma_dv = btrim(pma_dv))
           AND (nullif(btrim(pma_khoi), '') IS NULL
                OR b.ma_dv IN (SELECT d.ma_hieu FROM kveth.dmdv d
                                WHERE d.ma_dv2 = pma_dv2 AND d.nam = pnam AND d.ma_khoi = btrim(pma_khoi)))
         GROUP BY b.ma_ct),
    calc AS (
        SELECT f.ma_ct, sum(f.dau * coalesce(s.so_cuoi, 0)) AS so_cuoi, sum(f.dau * coalesce(s.so_dau, 0)) AS so_dau
          FROM kveth.pcongthuc_la('dmmaubctc', pma_mau) f LEFT JOIN src s ON s.ma_ct = f.nguon_ct
         GROUP BY f.ma_ct)
    SELECT t.ma_ct, t.stt, t.ma_hieu, t.ten_hieu, t.thuyet_minh,
           CASE WHEN t.chitiet = 'K' THEN coalesce(c.so_cuoi, 0) ELSE s.so_cuoi END,
           CASE WHEN t.chitiet = 'K' THEN coalesce(c.so_dau, 0) ELSE s.so_dau END,
           t.kieuin, t.chitiet
      FROM tpl t
      LEFT JOIN src s ON s.ma_ct = t.ma_ct
      LEFT JOIN calc c ON c.ma_ct = t.ma_ct
     ORDER BY t.ma_ct COLLATE "C"
$$;
COMMENT ON FUNCTION kveth.pbctc_dong(integer, integer, text, text, text, text, text) IS
    'Các dòng của mẫu pma_mau (dmmaubctc) với số cuối, số đầu là tổng các báo cáo pma_bc đã lưu (b0tc) của năm, quý pqui (trống là 0), của đơn vị pma_dv, các đơn vị thuộc khối pma_khoi, hoặc mọi đơn vị khi cả hai trống (ghép theo ma_ct); dòng K tính theo công thức từ các số đã cộng, không có công thức là 0';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb02tc(pnam integer, pqui integer, pma_dv2 text, pma_dv text, pma_khoi text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- B02/BCTC of a unit, a block or all units
    PERFORM kveth.pktra_qui(coalesce(pqui, 0));
    PERFORM kveth.ptao_tmp_tmpb01tc1();
    INSERT INTO tmpb01tc1 (ma_ct, stt, ma_hieu, ten_hieu, thuyet_minh, so_cuoi, so_dau, kieuin, chitiet)
    SELECT * FROM kveth.pbctc_dong(pnam, pqui, pma_dv2, pma_dv, pma_khoi, 'B02TC', 'B02TC');
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb02tc(integer, integer, text, text, text) IS
    'B02/BCTC vào bảng tạm tmpb01tc1 (ma_ct, stt, ma_hieu, ten_hieu, thuyet_minh, so_cuoi, so_dau, kieuin, chitiet): các dòng B02TC đã lưu của đơn vị pma_dv, các đơn vị của khối pma_khoi, hoặc mọi đơn vị khi cả hai trống, cộng theo từng dòng của mẫu B02TC; dòng K tính theo công thức; trả về số dòng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb02tcdv(pnam integer, pqui integer, pma_dv2 text, pma_dv text, pma_khoi text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- B02/BCTC-TH that intermediate units sent up
    PERFORM kveth.pktra_qui(coalesce(pqui, 0));
    PERFORM kveth.ptao_tmp_tmpb01tc1();
    INSERT INTO tmpb01tc1 (ma_ct, stt, ma_hieu, ten_hieu, thuyet_minh, so_cuoi, so_dau, kieuin, chitiet)
    SELECT * FROM kveth.pbctc_dong(pnam, pqui, pma_dv2, pma_dv, pma_khoi, 'B02TCTH', 'B02TCTH');
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb02tcdv(integer, integer, text, text, text) IS
    'B02/BCTC tổng hợp do đơn vị trung gian gửi lên vào bảng tạm tmpb01tc1: các dòng B02TCTH đã lưu của quý pqui (trống là 0) của đơn vị pma_dv, các đơn vị của khối pma_khoi, hoặc mọi đơn vị, cộng theo các dòng của mẫu B02TCTH; dòng K tính theo công thức; trả về số dòng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb03tc(pnam integer, pqui integer, pma_dv2 text, pma_dv text, pma_khoi text,
                                        pma_bc text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bc constant text := upper(nullif(btrim(pma_bc), ''));
    v_nguon constant text := CASE WHEN v_bc IS NULL THEN 'B03TCTH' ELSE 'B03TC' END;
    filled integer;
BEGIN
    -- B03/BCTC or B03a/BCTC of the units, or (no code) the one intermediate units sent up
    IF v_bc IS NOT NULL AND v_bc NOT IN ('B03TC', 'B03ATC') THEN
        RAISE EXCEPTION 'Mã báo cáo lưu chuyển tiền tệ % không hợp lệ', pma_bc USING ERRCODE = 'invalid_parameter_value';
    END IF;
    PERFORM kveth.pktra_qui(coalesce(pqui, 0));
    PERFORM kveth.ptao_tmp_tmpb01tc1();
    INSERT INTO tmpb01tc1 (ma_ct, stt, ma_hieu, ten_hieu, thuyet_minh, so_cuoi, so_dau, kieuin, chitiet)
    SELECT * FROM kveth.pbctc_dong(pnam, pqui, pma_dv2, pma_dv, pma_khoi, v_nguon, v_nguon);
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb03tc(integer, integer, text, text, text, text) IS
    'B03/BCTC (pma_bc B03TC) hoặc B03a/BCTC (B03ATC) vào bảng tạm tmpb01tc1: cả hai là báo cáo lưu chuyển tiền tệ B03TC đã lưu của đơn vị pma_dv, các đơn vị của khối pma_khoi, hoặc mọi đơn vị, cộng theo các dòng của mẫu B03TC; pma_bc trống: B03TCTH do đơn vị trung gian gửi lên, theo các dòng của mẫu B03TCTH; mã khác báo lỗi; dòng K tính theo công thức; trả về số dòng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.ps02bth(pnam integer, pma_dv2 text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- the S02/BTH worksheet of the year as stored, its 'K' lines from their formulas
    PERFORM kveth.ptao_tmp_tmpb01tc1();
    INSERT INTO tmpb01tc1 (ma_ct, stt, ma_hieu, ten_hieu, thuyet_minh, kieuin, chitiet, so_cong, so_tru, con_lai)
    WITH tpl AS (
        SELECT m.ma_ct, m.stt, m.ma_hieu, m.ten_hieu, m.thuyet_minh, m.kieuin, m.chitiet
          FROM kveth.dmmaubctc m WHERE m.ma_bc = 'S02BTH'),
    src AS (
        SELECT s.ma_ct, s.so_cong, s.so_tru FROM kveth.s02bth s WHERE s.ma_dv2 = pma_dv2 AND s.nam = pnam),
    calc AS (
        SELECT f.ma_ct, sum(f.dau * coalesce(s.so_cong, 0)) AS so_cong, sum(f.dau * coalesce(s.so_tru, 0)) AS so_tru
          FROM kveth.pcongthuc_la('dmmaubctc', 'S02BTH') f LEFT JOIN src s ON s.ma_ct = f.nguon_ct
         GROUP BY f.ma_ct),
    v AS (
        SELECT t.*, CASE WHEN t.chitiet = 'K' THEN coalesce(c.so_cong, 0) ELSE coalesce(s.so_cong, 0) END AS so_cong,
               CASE WHEN t.chitiet = 'K' THEN coalesce(c.so_tru, 0) ELSE coalesce(s.so_tru, 0) END AS so_tru
          FROM tpl t LEFT JOIN src s ON s.ma_ct = t.ma_ct LEFT JOIN calc c ON c.ma_ct = t.ma_ct)
    SELECT v.ma_ct, v.stt, v.ma_hieu, v.ten_hieu, v.thuyet_minh, v.kieuin, v.chitiet, v.so_cong, v.so_tru,
           v.so_cong - v.so_tru
      FROM v
     ORDER BY v.ma_ct COLLATE "C";
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.ps02bth(integer, text) IS
    'S02/BTH của đơn vị tổng hợp trong năm vào bảng tạm tmpb01tc1, một dòng mỗi dòng mẫu S02BTH: so_cong, so_tru như đã lưu (s02bth; chưa có là 0), dòng K tính theo công thức, con_lai = so_cong - so_tru; không ghi gì vào bảng; trả về số dòng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb011bstt(pnam integer, pqui integer, pma_dv2 text, pma_dv text, pma_khoi text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- part 1 of B01/BSTT
    PERFORM kveth.pktra_qui(coalesce(pqui, 0));
    PERFORM kveth.ptao_tmp_tmpb01tc1();
    INSERT INTO tmpb01tc1 (ma_ct, stt, ma_hieu, ten_hieu, thuyet_minh, so_cuoi, so_dau, kieuin, chitiet)
    SELECT * FROM kveth.pbctc_dong(pnam, pqui, pma_dv2, pma_dv, pma_khoi, 'B01BSTT1', 'B01BSTT1');
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb011bstt(integer, integer, text, text, text) IS
    'B01/BSTT phần 1 vào bảng tạm tmpb01tc1: các dòng B01BSTT1 đã lưu (b0tc) của quý pqui (trống là 0) của đơn vị pma_dv, các đơn vị của khối pma_khoi, hoặc mọi đơn vị, cộng theo các dòng của mẫu B01BSTT1; dòng K tính theo công thức; trả về số dòng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb012bstt(pnam integer, pqui integer, pma_dv2 text, pma_dv text, pma_khoi text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- part 2 of B01/BSTT
    PERFORM kveth.pktra_qui(coalesce(pqui, 0));
    PERFORM kveth.ptao_tmp_tmpb01tc3();
    INSERT INTO tmpb01tc3 (ma_ct, stt, ma_hieu, ten_hieu, thuyet_minh, so_cuoi, so_dau, kieuin, chitiet)
    SELECT * FROM kveth.pbctc_dong(pnam, pqui, pma_dv2, pma_dv, pma_khoi, 'B01BSTT2', 'B01BSTT2');
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb012bstt(integer, integer, text, text, text) IS
    'B01/BSTT phần 2 vào bảng tạm tmpb01tc3 (cột như tmpb01tc1): các dòng B01BSTT2 đã lưu (b0tc) của quý pqui (trống là 0) của đơn vị pma_dv, các đơn vị của khối pma_khoi, hoặc mọi đơn vị, cộng theo các dòng của mẫu B01BSTT2; dòng K tính theo công thức; trả về số dòng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.ps01bth(pnam integer, pma_dv2 text) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    -- part 1 of B01/BSTT over every unit, the whole year
    RETURN kveth.pb011bstt(pnam, 0, pma_dv2, NULL, NULL);
END
$$;
COMMENT ON FUNCTION kveth.ps01bth(integer, text) IS
    'B01/BSTT phần 1 tổng hợp vào bảng tạm tmpb01tc1: các dòng B01BSTT1 cả năm (quý 0) của mọi đơn vị cộng lại (xem pb011bstt); trả về số dòng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb012bsttth(pnam integer, pma_dv2 text) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    -- part 2 of B01/BSTT over every unit, the whole year
    RETURN kveth.pb012bstt(pnam, 0, pma_dv2, NULL, NULL);
END
$$;
COMMENT ON FUNCTION kveth.pb012bsttth(integer, text) IS
    'B01/BSTT phần 2 tổng hợp vào bảng tạm tmpb01tc3: các dòng B01BSTT2 cả năm (quý 0) của mọi đơn vị cộng lại (xem pb012bstt); trả về số dòng';
