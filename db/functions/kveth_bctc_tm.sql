-- The notes and the statements fetched from other reports (B03b, B04, B04a, B05, C08): making and deleting
-- their lines, the report temporary tables and the fills that derive amounts through kveth.dmquytac_lay.

CREATE OR REPLACE FUNCTION kveth.pinsertb04tc(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B04TC') $$;
COMMENT ON FUNCTION kveth.pinsertb04tc(text, integer, integer, text) IS
    'Tạo các dòng còn thiếu của B04/BCTC của đơn vị; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pdelb04tc(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B04TC') $$;
COMMENT ON FUNCTION kveth.pdelb04tc(text, integer, integer, text) IS
    'Xóa B04/BCTC của đơn vị trong một quý; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pinsertb03btc(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B03BTC') $$;
COMMENT ON FUNCTION kveth.pinsertb03btc(text, integer, integer, text) IS
    'Tạo các dòng còn thiếu của B03b/BCTC của đơn vị; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pdelb03btc(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B03BTC') $$;
COMMENT ON FUNCTION kveth.pdelb03btc(text, integer, integer, text) IS
    'Xóa B03b/BCTC của đơn vị trong một quý; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pinsertb04atc(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B04ATC') $$;
COMMENT ON FUNCTION kveth.pinsertb04atc(text, integer, integer, text) IS
    'Tạo các dòng còn thiếu của B04a/BCTC của đơn vị; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pdelb04atc(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B04ATC') $$;
COMMENT ON FUNCTION kveth.pdelb04atc(text, integer, integer, text) IS
    'Xóa B04a/BCTC của đơn vị trong một quý; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pinsertb05tc(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B05TC') $$;
COMMENT ON FUNCTION kveth.pinsertb05tc(text, integer, integer, text) IS
    'Tạo các dòng còn thiếu của B05/BCTC của đơn vị; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pdelb05tc(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B05TC') $$;
COMMENT ON FUNCTION kveth.pdelb05tc(text, integer, integer, text) IS
    'Xóa B05/BCTC của đơn vị trong một quý; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pinsertc08(pma_dv2 text, pnam integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_b0tc(pma_dv2, pnam, 0, pma_dv, 'C08') $$;
COMMENT ON FUNCTION kveth.pinsertc08(text, integer, text) IS
    'Tạo các dòng còn thiếu của C08 của đơn vị cho cả năm (quý 0); trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pdelc08(pma_dv2 text, pnam integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_b0tc(pma_dv2, pnam, NULL, pma_dv, 'C08') $$;
COMMENT ON FUNCTION kveth.pdelc08(text, integer, text) IS
    'Xóa C08 của đơn vị trong năm, mọi quý; trả về số dòng đã xóa';

-- Report temporary tables: one creator each. Later reports add columns here, never a second CREATE.

-- @report-table tmpb01tc1
CREATE OR REPLACE FUNCTION kveth.ptao_tmp_tmpb01tc1() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- statement lines derived for the session's current request
    CREATE TEMP TABLE IF NOT EXISTS tmpb01tc1 (
        ma_ct varchar(30), ma_hieu varchar(30), stt varchar(30), ten_hieu varchar(500), thuyet_minh varchar(30),
        kieuin varchar(3), chitiet varchar(1), so_dau numeric, so_cuoi numeric,
        cot1 numeric, cot2 numeric, cot3 numeric, cot4 numeric, cot5 numeric, cot6 numeric, cot7 numeric,
        cot8 numeric, cot9 numeric, tong_cong numeric,
        so_cong numeric, so_tru numeric, con_lai numeric
    ) ON COMMIT DROP;
    TRUNCATE tmpb01tc1;
END
$$;
COMMENT ON FUNCTION kveth.ptao_tmp_tmpb01tc1() IS 'Tạo (hoặc làm trống) bảng tạm tmpb01tc1 của giao dịch';

-- @report-table tmpb01tc3
CREATE OR REPLACE FUNCTION kveth.ptao_tmp_tmpb01tc3() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- the second part of a two-part statement (B01/BSTT), lines as tmpb01tc1
    CREATE TEMP TABLE IF NOT EXISTS tmpb01tc3 (
        ma_ct varchar(30), ma_hieu varchar(30), stt varchar(30), ten_hieu varchar(500), thuyet_minh varchar(30),
        kieuin varchar(3), chitiet varchar(1), so_dau numeric, so_cuoi numeric
    ) ON COMMIT DROP;
    TRUNCATE tmpb01tc3;
END
$$;
COMMENT ON FUNCTION kveth.ptao_tmp_tmpb01tc3() IS 'Tạo (hoặc làm trống) bảng tạm tmpb01tc3 của giao dịch';

-- @report-table tmpb04tc
CREATE OR REPLACE FUNCTION kveth.ptao_tmp_tmpb04tc() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- notes lines, one per customer where the section has customers
    CREATE TEMP TABLE IF NOT EXISTS tmpb04tc (
        ma_ct varchar(30), ma_ct0 varchar(30), stt varchar(30), sap_xep varchar(30), ma_kh varchar(30),
        ten_kh varchar(360), loai_lay_kh varchar(30), ma_hieu varchar(30), ten_hieu varchar(500),
        so_dau numeric, so_cuoi numeric,
        cot1 numeric, cot2 numeric, cot3 numeric, cot4 numeric, cot5 numeric, cot6 numeric, cot7 numeric,
        cot8 numeric, cot9 numeric, tong_cong numeric
    ) ON COMMIT DROP;
    TRUNCATE tmpb04tc;
END
$$;
COMMENT ON FUNCTION kveth.ptao_tmp_tmpb04tc() IS 'Tạo (hoặc làm trống) bảng tạm tmpb04tc của giao dịch';

-- @report-table tmpb05tc
CREATE OR REPLACE FUNCTION kveth.ptao_tmp_tmpb05tc() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- the seven net-asset columns of B05 per line
    CREATE TEMP TABLE IF NOT EXISTS tmpb05tc (
        ma_ct varchar(30), tk411 numeric, tk413 numeric, tk421 numeric, tk4311 numeric, tk4318 numeric,
        tk4681 numeric, tk4688 numeric
    ) ON COMMIT DROP;
    TRUNCATE tmpb05tc;
END
$$;
COMMENT ON FUNCTION kveth.ptao_tmp_tmpb05tc() IS 'Tạo (hoặc làm trống) bảng tạm tmpb05tc của giao dịch';

-- @report-table tmpc08
CREATE OR REPLACE FUNCTION kveth.ptao_tmp_tmpc08() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- C08 lines with their template columns
    CREATE TEMP TABLE IF NOT EXISTS tmpc08 (
        ma_ct varchar(30), ma_hieu varchar(30), so_dau numeric, so_cuoi numeric, stt varchar(30),
        ten_hieu varchar(500), chitiet varchar(1), congthuc varchar(360), kieuin varchar(3),
        thuyet_minh varchar(30)
    ) ON COMMIT DROP;
    TRUNCATE tmpc08;
END
$$;
COMMENT ON FUNCTION kveth.ptao_tmp_tmpc08() IS 'Tạo (hoặc làm trống) bảng tạm tmpc08 của giao dịch';

CREATE OR REPLACE FUNCTION kveth.ptao_tmp_bctc() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- every report temporary table of the financial statements, empty
    PERFORM kveth.ptao_tmp_tmpb01tc1();
    PERFORM kveth.ptao_tmp_tmpb01tc3();
    PERFORM kveth.ptao_tmp_tmpb04tc();
    PERFORM kveth.ptao_tmp_tmpb05tc();
    PERFORM kveth.ptao_tmp_tmpc08();
END
$$;
COMMENT ON FUNCTION kveth.ptao_tmp_bctc() IS 'Tạo (hoặc làm trống) các bảng tạm của báo cáo tài chính';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb03b2tc(pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                          pma_khoi text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
    unit text := nullif(btrim(pma_dv), '');
    block text := nullif(btrim(pma_khoi), '');
BEGIN
    -- derive B03b amounts from the other reports of the period by the fill rules into tmpb01tc1, summed over
    -- the units asked for (one unit, the units of a block, or all when neither is given); a line whose rules
    -- find no source data gets no row, so the fetch leaves it alone
    PERFORM kveth.ptao_tmp_tmpb01tc1();
    INSERT INTO tmpb01tc1 (ma_ct, ma_hieu, stt, ten_hieu, thuyet_minh, kieuin, chitiet, so_dau, so_cuoi)
    SELECT m.ma_ct, m.ma_hieu, m.stt, m.ten_hieu, m.thuyet_minh, m.kieuin, m.chitiet,
           SUM(s.v) FILTER (WHERE s.cot_dich = 'so_dau'), SUM(s.v) FILTER (WHERE s.cot_dich = 'so_cuoi')
      FROM (SELECT r.ma_ct_dich, r.cot_dich,
                   r.dau * coalesce(CASE r.cot_nguon WHEN 'so_dau' THEN b.so_dau WHEN 'so_cuoi' THEN b.so_cuoi END, 0) AS v
              FROM kveth.dmquytac_lay r
              JOIN kveth.b0tc b ON b.ma_bc = r.ma_bc_nguon AND b.ma_hieu = r.ma_nguon
             WHERE r.ma_bc_dich = 'B03BTC' AND r.nguon = 'B0TC'
               AND b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = pqui AND (unit IS NULL OR b.ma_dv = unit)
               AND (block IS NULL OR EXISTS (SELECT 1 FROM kveth.dmdv d WHERE d.ma_dv2 = pma_dv2 AND d.nam = pnam
                                                                        AND d.ma_hieu = b.ma_dv AND d.ma_khoi = block))
            UNION ALL
            SELECT r.ma_ct_dich, r.cot_dich,
                   r.dau * coalesce(CASE r.cot_nguon WHEN 'du_no1' THEN a.du_no1 WHEN 'du_co1' THEN a.du_co1
                                        WHEN 'ps_no' THEN a.ps_no WHEN 'ps_co' THEN a.ps_co
                                        WHEN 'lk_no' THEN a.lk_no WHEN 'lk_co' THEN a.lk_co END, 0)
              -- the accounts summed by every prefix length the rules use, then met with the rules by equality:
              -- a join on tk LIKE prefix || '%' would try each rule on each account
              FROM (SELECT left(c.tk, p.n) AS prefix, sum(c.du_no1) AS du_no1, sum(c.du_co1) AS du_co1,
                           sum(c.ps_no) AS ps_no, sum(c.ps_co) AS ps_co, sum(c.lk_no) AS lk_no, sum(c.lk_co) AS lk_co
                      FROM kveth.cdtk c
                     CROSS JOIN (SELECT DISTINCT length(q.ma_nguon) AS n FROM kveth.dmquytac_lay q
                                  WHERE q.ma_bc_dich = 'B03BTC' AND q.nguon = 'CDTK') p
                     WHERE c.ma_dv2 = pma_dv2 AND c.nam = pnam AND c.qui = pqui AND (unit IS NULL OR c.ma_dv = unit)
                       AND (block IS NULL OR EXISTS (SELECT 1 FROM kveth.dmdv d
                                                      WHERE d.ma_dv2 = pma_dv2 AND d.nam = pnam
                                                        AND d.ma_hieu = c.ma_dv AND d.ma_khoi = block))
                     GROUP BY 1) a
              JOIN kveth.dmquytac_lay r ON r.ma_bc_dich = 'B03BTC' AND r.nguon = 'CDTK' AND r.ma_nguon = a.prefix) s
      JOIN kveth.dmmaubctc m ON m.ma_bc = 'B03BTC' AND m.ma_ct = s.ma_ct_dich
     GROUP BY m.ma_ct, m.ma_hieu, m.stt, m.ten_hieu, m.thuyet_minh, m.kieuin, m.chitiet;
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb03b2tc(integer, integer, text, text, text) IS
    'Lấy số liệu B03b/BCTC từ các báo cáo khác cùng kỳ theo quy tắc dmquytac_lay vào bảng tạm tmpb01tc1, cộng các đơn vị được chọn (pma_dv, các đơn vị của khối pma_khoi; NULL là không lọc); trả về số dòng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.playb05tc(pma_dv2 text, pnam integer, pma_dv text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- derive the unit's B05 columns from its whole-year trial balance and statements by the fill rules into
    -- tmpb05tc; a line whose rules find no source data gets no row
    PERFORM kveth.ptao_tmp_tmpb05tc();
    INSERT INTO tmpb05tc (ma_ct, tk411, tk413, tk421, tk4311, tk4318, tk4681, tk4688)
    SELECT s.ma_ct_dich,
           SUM(s.v) FILTER (WHERE s.cot_dich = 'tk411'), SUM(s.v) FILTER (WHERE s.cot_dich = 'tk413'),
           SUM(s.v) FILTER (WHERE s.cot_dich = 'tk421'), SUM(s.v) FILTER (WHERE s.cot_dich = 'tk4311'),
           SUM(s.v) FILTER (WHERE s.cot_dich = 'tk4318'), SUM(s.v) FILTER (WHERE s.cot_dich = 'tk4681'),
           SUM(s.v) FILTER (WHERE s.cot_dich = 'tk4688')
      FROM (SELECT r.ma_ct_dich, r.cot_dich,
                   r.dau * coalesce(CASE r.cot_nguon WHEN 'du_no1' THEN a.du_no1 WHEN 'du_co1' THEN a.du_co1
                                        WHEN 'ps_no' THEN a.ps_no WHEN 'ps_co' THEN a.ps_co
                                        WHEN 'lk_no' THEN a.lk_no WHEN 'lk_co' THEN a.lk_co END, 0) AS v
              -- the accounts summed by every prefix length the rules use, then met with the rules by equality:
              -- a join on tk LIKE prefix || '%' would try each rule on each account
              FROM (SELECT left(c.tk, p.n) AS prefix, sum(c.du_no1) AS du_no1, sum(c.du_co1) AS du_co1,
                           sum(c.ps_no) AS ps_no, sum(c.ps_co) AS ps_co, sum(c.lk_no) AS lk_no, sum(c.lk_co) AS lk_co
                      FROM kveth.cdtk c
                     CROSS JOIN (SELECT DISTINCT length(q.ma_nguon) AS n FROM kveth.dmquytac_lay q
                                  WHERE q.ma_bc_dich = 'B05TC' AND q.nguon = 'CDTK') p
                     WHERE c.ma_dv2 = pma_dv2 AND c.nam = pnam AND c.qui = 0 AND c.ma_dv = pma_dv
                     GROUP BY 1) a
              JOIN kveth.dmquytac_lay r ON r.ma_bc_dich = 'B05TC' AND r.nguon = 'CDTK' AND r.ma_nguon = a.prefix
            UNION ALL
            SELECT r.ma_ct_dich, r.cot_dich,
                   r.dau * coalesce(CASE r.cot_nguon WHEN 'so_dau' THEN b.so_dau WHEN 'so_cuoi' THEN b.so_cuoi END, 0)
              FROM kveth.dmquytac_lay r
              JOIN kveth.b0tc b ON b.ma_bc = r.ma_bc_nguon AND b.ma_hieu = r.ma_nguon
             WHERE r.ma_bc_dich = 'B05TC' AND r.nguon = 'B0TC'
               AND b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0 AND b.ma_dv = pma_dv) s
     WHERE s.cot_dich LIKE 'tk%'
     GROUP BY s.ma_ct_dich;
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.playb05tc(text, integer, text) IS
    'Lấy số liệu B05/BCTC của đơn vị từ bảng cân đối tài khoản cả năm (quý 0) theo quy tắc dmquytac_lay vào bảng tạm tmpb05tc; trả về số dòng';
