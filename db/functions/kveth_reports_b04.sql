-- The notes documents B04/BCTC of units, blocks and intermediate units: their lines into tmpb04tc.

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb04tc_nap(pnam integer, pqui integer, pma_dv2 text, pma_dv text, pma_khoi text,
                                            pma_bc text, pbo_cot_tc boolean) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- the template lines of pma_bc with the chosen units' amounts, then one line per customer after its line
    IF pma_dv2 IS NULL OR pnam IS NULL THEN
        RAISE EXCEPTION 'Thiếu đơn vị tổng hợp hoặc năm' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    PERFORM kveth.ptao_tmp_tmpb04tc();
    WITH donvi AS (
        SELECT d.ma_hieu FROM kveth.dmdv d
         WHERE d.ma_dv2 = pma_dv2 AND d.nam = pnam
           AND (pma_dv IS NULL OR d.ma_hieu = pma_dv)
           AND (pma_dv IS NOT NULL OR pma_khoi IS NULL OR d.ma_khoi = pma_khoi)),
    so AS (
        SELECT b.ma_ct, nullif(b.ma_kh, '') AS ma_kh, max(b.ten_kh) AS ten_kh,
               sum(b.so_dau) AS so_dau, sum(b.so_cuoi) AS so_cuoi, sum(b.cot1) AS cot1, sum(b.cot2) AS cot2,
               sum(b.cot3) AS cot3, sum(b.cot4) AS cot4, sum(b.cot5) AS cot5, sum(b.cot6) AS cot6,
               sum(b.cot7) AS cot7, sum(b.cot8) AS cot8, sum(b.cot9) AS cot9, sum(b.tong_cong) AS tong_cong
          FROM donvi d
          JOIN kveth.b0tc b ON b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.ma_bc = pma_bc AND b.ma_dv = d.ma_hieu
                           AND b.qui = coalesce(pqui, 0)
         GROUP BY b.ma_ct, nullif(b.ma_kh, '')),
    mau AS (
        SELECT m.* FROM kveth.dmmaubctc m
         WHERE m.ma_bc = pma_bc AND NOT (pbo_cot_tc AND m.cot_tc IS NOT NULL))
    INSERT INTO tmpb04tc (ma_ct, ma_ct0, stt, sap_xep, ma_kh, ten_kh, loai_lay_kh, ma_hieu, ten_hieu, so_dau, so_cuoi,
                          cot1, cot2, cot3, cot4, cot5, cot6, cot7, cot8, cot9, tong_cong)
    SELECT m.ma_ct, m.ma_ct0, m.stt, '000000', NULL, NULL, NULL, m.ma_hieu, m.ten_hieu,
           coalesce(s.so_dau, 0), coalesce(s.so_cuoi, 0), coalesce(s.cot1, 0), coalesce(s.cot2, 0),
           coalesce(s.cot3, 0), coalesce(s.cot4, 0), coalesce(s.cot5, 0), coalesce(s.cot6, 0), coalesce(s.cot7, 0),
           coalesce(s.cot8, 0), coalesce(s.cot9, 0), coalesce(s.tong_cong, 0)
      FROM mau m
      LEFT JOIN so s ON s.ma_ct = m.ma_ct AND s.ma_kh IS NULL
    UNION ALL
    SELECT m.ma_ct, m.ma_ct0, NULL,
           to_char(row_number() OVER (PARTITION BY m.ma_ct ORDER BY s.ma_kh COLLATE "C"), 'FM000000'),
           s.ma_kh, s.ten_kh, CASE WHEN coalesce(s.ten_kh, '') <> '' THEN '2' ELSE '1' END, m.ma_hieu, m.ten_hieu,
           coalesce(s.so_dau, 0), coalesce(s.so_cuoi, 0), coalesce(s.cot1, 0), coalesce(s.cot2, 0),
           coalesce(s.cot3, 0), coalesce(s.cot4, 0), coalesce(s.cot5, 0), coalesce(s.cot6, 0), coalesce(s.cot7, 0),
           coalesce(s.cot8, 0), coalesce(s.cot9, 0), coalesce(s.tong_cong, 0)
      FROM mau m
      JOIN so s ON s.ma_ct = m.ma_ct AND s.ma_kh IS NOT NULL;
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb04tc_nap(integer, integer, text, text, text, text, boolean) IS
    'Nạp bảng tạm tmpb04tc: mỗi dòng mẫu pma_bc (trừ dòng có cot_tc khi pbo_cot_tc) một dòng, sap_xep 000000, với tổng so_dau, so_cuoi, '
    'cot1..cot9, tong_cong các dòng b0tc không có khách hàng cùng ma_ct, quý pqui (0 khi trống), của đơn vị pma_dv, hoặc các đơn vị khối '
    'pma_khoi, hoặc mọi đơn vị trong danh mục đơn vị năm đó; sau đó mỗi khách hàng (ma_kh) của dòng một dòng, sap_xep 000001... theo ma_kh, '
    'loai_lay_kh 2 khi có tên khách hàng, 1 khi chỉ có mã. Dòng không có số nhận 0. Trả về số dòng.';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb04tc(pnam integer, pqui integer, pma_dv2 text, pma_dv text DEFAULT NULL::text,
                                        pma_khoi text DEFAULT NULL::text, pma_bc text DEFAULT NULL::text)
RETURNS integer LANGUAGE sql AS $$
    SELECT kveth.pb04tc_nap(pnam, pqui, pma_dv2, pma_dv, pma_khoi, coalesce(nullif(pma_bc, ''), 'B04TC'), false)
$$;
COMMENT ON FUNCTION kveth.pb04tc(integer, integer, text, text, text, text) IS
    'Thuyết minh B04/BCTC (mẫu pma_bc, B04TC khi trống) của đơn vị pma_dv, các đơn vị khối pma_khoi, hoặc mọi đơn vị vào bảng tạm tmpb04tc '
    '(xem pb04tc_nap). Trả về số dòng.';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb04tcdv(pnam integer, pqui integer, pma_dv2 text, pma_dv text DEFAULT NULL::text,
                                          pma_khoi text DEFAULT NULL::text)
RETURNS integer LANGUAGE sql AS $$
    SELECT kveth.pb04tc_nap(pnam, pqui, pma_dv2, pma_dv, pma_khoi, 'B04TCTH', true)
$$;
COMMENT ON FUNCTION kveth.pb04tcdv(integer, integer, text, text, text) IS
    'Thuyết minh B04/BCTC-TH do đơn vị trung gian gửi (mẫu B04TCTH, trừ dòng có cot_tc) của đơn vị pma_dv, các đơn vị khối pma_khoi, '
    'hoặc mọi đơn vị vào bảng tạm tmpb04tc (xem pb04tc_nap). Trả về số dòng.';
