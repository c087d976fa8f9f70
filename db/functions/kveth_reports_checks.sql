-- The cross-check reports (KT99, KT107), the reconciliation of internal transactions, the per-unit listings
-- of the settlement reports, the budget-item listing across units and the part-I/part-II comparisons. The
-- figures are the stored reports of the working unit's subordinates; a listing or a check covers every
-- subordinate unit, one row (or one set of rows) per unit.

-- Report temporary tables: one creator each. Later reports add columns here, never a second CREATE.

-- @report-table TMPCHECK
CREATE OR REPLACE FUNCTION kveth.ptao_tmp_tmpcheck() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- the failed checks, one row per unit and rule
    CREATE TEMP TABLE IF NOT EXISTS tmpcheck (
        ma_dv varchar(30) COLLATE "C", ten_dv varchar(360), ma_kt varchar(30) COLLATE "C",
        noi_dung varchar(500), ve_trai numeric, ve_phai numeric, chenh_lech numeric
    ) ON COMMIT DROP;
    TRUNCATE tmpcheck;
END
$$;
COMMENT ON FUNCTION kveth.ptao_tmp_tmpcheck() IS 'Tạo (hoặc làm trống) bảng tạm TMPCHECK của giao dịch';

-- @report-table TMPF0101QTX
CREATE OR REPLACE FUNCTION kveth.ptao_tmp_tmpf0101qtx() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- part II per subordinate unit: a row per item (tieu_muc NULL, the item's total) and per sub-item
    CREATE TEMP TABLE IF NOT EXISTS tmpf0101qtx (
        ma_dv varchar(30) COLLATE "C", ten_dv varchar(360), muc varchar(30) COLLATE "C",
        tieu_muc varchar(30) COLLATE "C", tien1_ps numeric, tien1_lk numeric
    ) ON COMMIT DROP;
    TRUNCATE tmpf0101qtx;
END
$$;
COMMENT ON FUNCTION kveth.ptao_tmp_tmpf0101qtx() IS 'Tạo (hoặc làm trống) bảng tạm TMPF0101QTX của giao dịch';

CREATE OR REPLACE FUNCTION kveth.pcheck_nhom(pnam integer, pma_dv2 text, pnhom text)
RETURNS TABLE (ma_dv varchar, ten_dv varchar, ma_kt varchar, noi_dung varchar, ve_trai numeric, ve_phai numeric,
               chenh_lech numeric)
LANGUAGE plpgsql AS $$
BEGIN
    -- the failed rules of a group into TMPCHECK, and its rows by unit and rule
    PERFORM kveth.ptao_tmp_tmpcheck();
    INSERT INTO tmpcheck (ma_dv, ten_dv, ma_kt, noi_dung, ve_trai, ve_phai, chenh_lech)
    SELECT q.ma_dv, coalesce(d.ten_hieu, q.ma_dv), q.ma_kt, q.mo_ta, q.ve_trai, q.ve_phai, q.ve_trai - q.ve_phai
      FROM kveth.pkt_quytac(pnam, pma_dv2, NULL, pnhom) q
      LEFT JOIN kveth.dmdv d ON d.ma_dv2 = pma_dv2 AND d.nam = pnam AND d.ma_hieu = q.ma_dv;
    RETURN QUERY
    SELECT t.ma_dv, t.ten_dv, t.ma_kt, t.noi_dung, t.ve_trai, t.ve_phai, t.chenh_lech
      FROM tmpcheck t ORDER BY t.ma_dv, t.ma_kt;
END
$$;
COMMENT ON FUNCTION kveth.pcheck_nhom(integer, text, text) IS
    'Các quy tắc nhóm pnhom không đạt của các đơn vị cấp dưới trong năm vào bảng tạm TMPCHECK (ma_dv, ten_dv, ma_kt, noi_dung, ve_trai, ve_phai, chenh_lech = ve_trai - ve_phai), trả về các dòng đó theo đơn vị và mã kiểm tra';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pcheck99(pnam integer, pma_dv2 text)
RETURNS TABLE (ma_dv varchar, ten_dv varchar, ma_kt varchar, noi_dung varchar, ve_trai numeric, ve_phai numeric,
               chenh_lech numeric)
LANGUAGE sql AS $$
    SELECT * FROM kveth.pcheck_nhom(pnam, pma_dv2, 'KT99')
$$;
COMMENT ON FUNCTION kveth.pcheck99(integer, text) IS
    'Kiểm tra theo các quy tắc nhóm KT99 (dmkiemtra) số liệu cả năm của các đơn vị cấp dưới: các dòng không đạt (xem pcheck_nhom)';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pcheck107(pnam integer, pma_dv2 text)
RETURNS TABLE (ma_dv varchar, ten_dv varchar, ma_kt varchar, noi_dung varchar, ve_trai numeric, ve_phai numeric,
               chenh_lech numeric)
LANGUAGE sql AS $$
    SELECT * FROM kveth.pcheck_nhom(pnam, pma_dv2, 'KT107')
$$;
COMMENT ON FUNCTION kveth.pcheck107(integer, text) IS
    'Kiểm tra theo các quy tắc nhóm KT107 (dmkiemtra; có sẵn: kinh phí đã sử dụng đề nghị quyết toán phần I bằng tổng chi phần II của B01.1, B01.4, B01.5, B01.8, B01.9/BCQT) số liệu cả năm của các đơn vị cấp dưới: các dòng không đạt vào TMPCHECK (xem pcheck_nhom)';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pdcslbstt(pnam integer, pqui integer, pma_dv2 text, pma_bc text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    nd kveth.dmdcsl%ROWTYPE;
    filled integer;
BEGIN
    -- content pma_bc of the reconciliation into tmpb01tc1: per unit its two sides (cot1, cot2) and their
    -- difference (cot3), then the total over the units, where the sides of the whole must agree
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.ptao_tmp_tmpb01tc1();
    SELECT * INTO nd FROM kveth.dmdcsl d WHERE d.ma_hieu = btrim(pma_bc);
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    INSERT INTO tmpb01tc1 (ma_ct, ma_hieu, stt, ten_hieu, kieuin, chitiet, cot1, cot2, cot3)
    WITH side AS (
        SELECT b.ma_dv,
               sum(coalesce(b.so_cuoi, 0)) FILTER (WHERE b.ma_hieu = nd.ma_dong1) AS ve1,
               sum(coalesce(b.so_cuoi, 0)) FILTER (WHERE b.ma_hieu = nd.ma_dong2) AS ve2
          FROM kveth.b0tc b
         WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = coalesce(pqui, 0) AND b.ma_bc = nd.ma_bc
           AND b.ma_hieu IN (nd.ma_dong1, nd.ma_dong2)
         GROUP BY b.ma_dv),
    unit AS (
        SELECT s.ma_dv, coalesce(d.ten_hieu, s.ma_dv) AS ten_dv, coalesce(s.ve1, 0) AS ve1, coalesce(s.ve2, 0) AS ve2
          FROM side s LEFT JOIN kveth.dmdv d ON d.ma_dv2 = pma_dv2 AND d.nam = pnam AND d.ma_hieu = s.ma_dv)
    SELECT '1' || u.ma_dv, u.ma_dv, (row_number() OVER (ORDER BY u.ma_dv COLLATE "C"))::text, u.ten_dv, '1', 'C',
           u.ve1, u.ve2, u.ve1 - u.ve2
      FROM unit u
    UNION ALL
    SELECT '9', NULL, NULL, 'Tổng cộng', '2', 'K', sum(u.ve1), sum(u.ve2), sum(u.ve1) - sum(u.ve2)
      FROM unit u HAVING count(*) > 0;
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pdcslbstt(integer, integer, text, text) IS
    'Đối chiếu số liệu giao dịch nội bộ, nội dung pma_bc (dmdcsl): mỗi đơn vị cấp dưới có số một dòng với vế thứ nhất cot1 và vế thứ hai cot2 (số cuối kỳ của hai dòng ma_dong1, ma_dong2 của báo cáo ma_bc đã lưu, quý pqui) và chênh lệch cot3, rồi dòng Tổng cộng (ma_ct 9) vào bảng tạm tmpb01tc1 (ma_ct theo mã đơn vị, ma_hieu là mã đơn vị, ten_hieu tên đơn vị); nội dung không có trong dmdcsl cho bảng trống; trả về số dòng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pdcsl2(pnam integer, pqui integer, pma_dv2 text, pma_bc text)
RETURNS integer LANGUAGE sql AS $$
    -- the consolidated variant names its sides itself; the contents are the same
    SELECT kveth.pdcslbstt(pnam, pqui, pma_dv2, pma_bc)
$$;
COMMENT ON FUNCTION kveth.pdcsl2(integer, integer, text, text) IS
    'Đối chiếu phải thu, phải trả nội bộ của các đơn vị (bản tổng hợp): như pdcslbstt với nội dung pma_bc';

-- The classification filter of the listings: a code ending in khoản 000 takes the whole loại, NULL takes all.
CREATE OR REPLACE FUNCTION kveth.plk_chon(ploai_khoan text, ploai_khoan_dong text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT nullif(btrim(ploai_khoan), '') IS NULL
        OR (substr(btrim(ploai_khoan), 4, 3) = '000' AND left(ploai_khoan_dong, 3) = left(btrim(ploai_khoan), 3))
        OR ploai_khoan_dong = btrim(ploai_khoan)
$$;
COMMENT ON FUNCTION kveth.plk_chon(text, text) IS
    'Loại khoản ploai_khoan_dong thuộc lựa chọn ploai_khoan: trống là mọi loại khoản, khoản 000 là cả loại';

CREATE OR REPLACE FUNCTION kveth.pqt_p1_kt(pbang text, pnam integer, pqui integer, pma_dv2 text, pma_bc text,
                                           pma_dt text, ploai_khoan text) RETURNS integer
LANGUAGE plpgsql SET work_mem = '64MB' AS $$
DECLARE
    v_dt constant text := nullif(btrim(pma_dt), '');
    filled integer;
BEGIN
    -- part I per subordinate unit into tmpb01qt1: for each unit with stored rows every template line, the
    -- entered lines summed over the chosen classifications (and fee item or source), the 'K' lines by their
    -- formulas; the unit in ma_dt, ten_dt
    PERFORM kveth.pktra_qui(pqui);
    IF pbang NOT IN ('b0qtp1', 'b014qtp1', 'b018qtp1') THEN
        RAISE EXCEPTION 'Bảng phần I % không hợp lệ', coalesce(pbang, '(trống)')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    PERFORM kveth.ptao_tmp_tmpb01qt1();
    CREATE TEMP TABLE IF NOT EXISTS tmpqtp1_kt (ma_dv varchar(30), ma_ct varchar(30), tien numeric) ON COMMIT DROP;
    TRUNCATE tmpqtp1_kt;
    -- the filters only when chosen, so that the planner sizes the groups right and hashes them
    EXECUTE format(
        'INSERT INTO tmpqtp1_kt SELECT b.ma_dv, b.ma_ct, sum(b.tien) FROM kveth.%I b '
        ' WHERE b.ma_dv2 = $1 AND b.nam = $2 AND b.qui = $3 AND b.ma_bc = $4 %s %s '
        ' GROUP BY b.ma_dv, b.ma_ct',
        pbang, CASE WHEN nullif(btrim(ploai_khoan), '') IS NOT NULL THEN 'AND kveth.plk_chon($5, b.loai_khoan)' END,
        CASE WHEN v_dt IS NOT NULL THEN 'AND b.ma_dt = $6' END)
        USING pma_dv2, pnam, pqui, pma_bc, ploai_khoan, v_dt;
    ANALYZE tmpqtp1_kt;

    INSERT INTO tmpb01qt1 (ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, tien, ma_dt, ten_dt)
    WITH tpl AS (
        SELECT m.ma_ct, m.stt, m.ten_hieu, m.ma_hieu, m.kieuin, m.chitiet FROM kveth.dmmaubc_d m WHERE m.ma_bc = pma_bc),
    leaf AS (
        SELECT s.ma_dv, s.ma_ct, s.tien
          FROM tmpqtp1_kt s JOIN tpl t ON t.ma_ct = s.ma_ct AND t.chitiet IS DISTINCT FROM 'K'),
    calc AS (
        SELECT l.ma_dv, f.ma_ct, sum(f.dau * coalesce(l.tien, 0)) AS tien
          FROM kveth.pcongthuc_la('dmmaubc_d', pma_bc) f JOIN leaf l ON l.ma_ct = f.nguon_ct
         GROUP BY l.ma_dv, f.ma_ct),
    unit AS (
        SELECT DISTINCT s.ma_dv FROM tmpqtp1_kt s)
    SELECT t.ma_ct, t.stt, t.ten_hieu, t.ma_hieu, t.kieuin, t.chitiet,
           CASE WHEN t.chitiet = 'K' THEN c.tien ELSE l.tien END, u.ma_dv, coalesce(d.ten_hieu, u.ma_dv)
      FROM unit u CROSS JOIN tpl t
      LEFT JOIN leaf l ON l.ma_dv = u.ma_dv AND l.ma_ct = t.ma_ct
      LEFT JOIN calc c ON c.ma_dv = u.ma_dv AND c.ma_ct = t.ma_ct
      LEFT JOIN kveth.dmdv d ON d.ma_dv2 = pma_dv2 AND d.nam = pnam AND d.ma_hieu = u.ma_dv;
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pqt_p1_kt(text, integer, integer, text, text, text, text) IS
    'Phần I theo từng đơn vị cấp dưới (bảng pbang: b0qtp1, b014qtp1, b018qtp1; báo cáo pma_bc; phí hoặc nguồn pma_dt, trống là tất cả; loại khoản ploai_khoan, trống là tất cả, khoản 000 là cả loại) vào bảng tạm tmpb01qt1: mỗi đơn vị có số mọi dòng của mẫu pma_bc, đơn vị ở ma_dt, ten_dt, số tien cộng qua các loại khoản, dòng K theo công thức; trả về số hàng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb0qtp1kt(pnam integer, pqui integer, pma_dv2 text, pma_bc text,
                                           ploai_khoan text) RETURNS integer
LANGUAGE sql AS $$
    SELECT kveth.pqt_p1_kt('b0qtp1', pnam, pqui, pma_dv2, pma_bc, NULL, ploai_khoan)
$$;
COMMENT ON FUNCTION kveth.pb0qtp1kt(integer, integer, text, text, text) IS
    'Phần I báo cáo pma_bc (bảng b0qtp1) theo từng đơn vị cấp dưới vào tmpb01qt1 (xem pqt_p1_kt)';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb014qtp1kt(pnam integer, pqui integer, pma_dv2 text, pma_dt text,
                                             ploai_khoan text, pma_bc text) RETURNS integer
LANGUAGE sql AS $$
    SELECT kveth.pqt_p1_kt('b014qtp1', pnam, pqui, pma_dv2, pma_bc, pma_dt, ploai_khoan)
$$;
COMMENT ON FUNCTION kveth.pb014qtp1kt(integer, integer, text, text, text, text) IS
    'Phần I B01.4/BCQT (bảng b014qtp1) của phí, lệ phí pma_dt (trống là tất cả) theo từng đơn vị cấp dưới vào tmpb01qt1 (xem pqt_p1_kt)';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb018qtp1kt(pnam integer, pqui integer, pma_dv2 text, pma_dt text,
                                             ploai_khoan text, pma_bc text) RETURNS integer
LANGUAGE sql AS $$
    SELECT kveth.pqt_p1_kt('b018qtp1', pnam, pqui, pma_dv2, pma_bc, pma_dt, ploai_khoan)
$$;
COMMENT ON FUNCTION kveth.pb018qtp1kt(integer, integer, text, text, text, text) IS
    'Phần I B01.8/BCQT (bảng b018qtp1) của nguồn kinh phí khác pma_dt (trống là tất cả) theo từng đơn vị cấp dưới vào tmpb01qt1 (xem pqt_p1_kt)';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb06bhkt(pnam integer, pqui integer, pma_dv2 text, pma_bc text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    filled integer;
BEGIN
    -- one B06/BHXH family report per subordinate unit into tmpb01qt1: for each unit with stored rows every
    -- template line with its stored amount (so_ps); the unit in ma_dt, ten_dt
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.ptao_tmp_tmpb01qt1();
    INSERT INTO tmpb01qt1 (ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, so_ps, so_lk, ma_dt, ten_dt)
    WITH sums AS MATERIALIZED (
        SELECT b.ma_dv, b.ma_ct, sum(b.so_ps) AS so_ps, sum(b.so_lk) AS so_lk
          FROM kveth.b06bh b
         WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = pqui AND b.ma_bc = pma_bc
         GROUP BY b.ma_dv, b.ma_ct),
    unit AS (SELECT DISTINCT s.ma_dv FROM sums s)
    SELECT m.ma_ct, m.stt, m.ten_hieu, m.ma_hieu, m.kieuin, m.chitiet, s.so_ps, s.so_lk, u.ma_dv,
           coalesce(d.ten_hieu, u.ma_dv)
      FROM unit u CROSS JOIN kveth.dmmaubc_d m
      LEFT JOIN sums s ON s.ma_dv = u.ma_dv AND s.ma_ct = m.ma_ct
      LEFT JOIN kveth.dmdv d ON d.ma_dv2 = pma_dv2 AND d.nam = pnam AND d.ma_hieu = u.ma_dv
     WHERE m.ma_bc = pma_bc;
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb06bhkt(integer, integer, text, text) IS
    'Báo cáo pma_bc của nhóm B06/BHXH (bảng b06bh) theo từng đơn vị cấp dưới vào bảng tạm tmpb01qt1: mỗi đơn vị có số mọi dòng của mẫu, đơn vị ở ma_dt, ten_dt, số so_ps, so_lk; trả về số hàng';

CREATE OR REPLACE FUNCTION kveth.pqt_p2_kt(pbang text, pnam integer, pqui integer, pma_dv2 text, pma_bc text,
                                           pma_dt text, ploai_khoan text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_dt constant text := nullif(btrim(pma_dt), '');
    filled integer;
BEGIN
    -- part II per subordinate unit into TMPF0101QTX: per unit and item its total (tieu_muc NULL: the item's own
    -- row and its sub-items) and per sub-item its amount, summed over the chosen classifications
    PERFORM kveth.pktra_qui(pqui);
    IF pbang NOT IN ('b0qtp2', 'b014qtp2', 'b018qtp2', 'b061bh2') THEN
        RAISE EXCEPTION 'Bảng phần II % không hợp lệ', coalesce(pbang, '(trống)')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    PERFORM kveth.ptao_tmp_tmpf0101qtx();
    CREATE TEMP TABLE IF NOT EXISTS tmpqtp2_kt (ma_dv varchar(30), muc varchar(30), tieu_muc varchar(30),
                                                ps numeric, lk numeric) ON COMMIT DROP;
    TRUNCATE tmpqtp2_kt;
    EXECUTE format(
        'INSERT INTO tmpqtp2_kt SELECT b.ma_dv, b.muc, b.tieu_muc, %s FROM kveth.%I b '
        ' WHERE b.ma_dv2 = $1 AND b.nam = $2 AND b.qui = $3 %s',
        CASE WHEN pbang = 'b061bh2' THEN 'b.so_ps, NULL::numeric' ELSE 'b.tong_ps, b.tong_lk' END, pbang,
        CASE pbang WHEN 'b061bh2' THEN ''
                   WHEN 'b0qtp2' THEN 'AND b.ma_bc = $4 AND kveth.plk_chon($5, b.loai_khoan)'
                   ELSE 'AND b.ma_bc = $4 AND kveth.plk_chon($5, b.loai_khoan) AND ($6 IS NULL OR b.ma_dt = $6)' END)
        USING pma_dv2, pnam, pqui, pma_bc, ploai_khoan, v_dt;

    INSERT INTO tmpf0101qtx (ma_dv, ten_dv, muc, tieu_muc, tien1_ps, tien1_lk)
    WITH g AS (
        SELECT s.ma_dv, s.muc, s.tieu_muc, GROUPING(s.tieu_muc) AS muc_do, sum(s.ps) AS ps, sum(s.lk) AS lk
          FROM tmpqtp2_kt s
         GROUP BY GROUPING SETS ((s.ma_dv, s.muc), (s.ma_dv, s.muc, s.tieu_muc)))
    SELECT g.ma_dv, coalesce(d.ten_hieu, g.ma_dv), g.muc, g.tieu_muc, g.ps, g.lk
      FROM g LEFT JOIN kveth.dmdv d ON d.ma_dv2 = pma_dv2 AND d.nam = pnam AND d.ma_hieu = g.ma_dv
     -- an item's own row is part of the item's total, not a sub-item of its own
     WHERE g.muc_do = 1 OR g.tieu_muc IS NOT NULL;
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pqt_p2_kt(text, integer, integer, text, text, text, text) IS
    'Phần II theo từng đơn vị cấp dưới (bảng pbang: b0qtp2, b014qtp2, b018qtp2, b061bh2; báo cáo pma_bc; phí hoặc nguồn pma_dt, trống là tất cả; loại khoản ploai_khoan, trống là tất cả) vào bảng tạm TMPF0101QTX (ma_dv, ten_dv, muc, tieu_muc, tien1_ps, tien1_lk): mỗi đơn vị và mục một hàng tổng (tieu_muc trống), mỗi tiểu mục một hàng; trả về số hàng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb0qtp2kt(pnam integer, pqui integer, pma_dv2 text, pma_bc text,
                                           ploai_khoan text) RETURNS integer
LANGUAGE sql AS $$
    SELECT kveth.pqt_p2_kt('b0qtp2', pnam, pqui, pma_dv2, pma_bc, NULL, ploai_khoan)
$$;
COMMENT ON FUNCTION kveth.pb0qtp2kt(integer, integer, text, text, text) IS
    'Phần II báo cáo pma_bc (bảng b0qtp2) theo từng đơn vị cấp dưới vào TMPF0101QTX (xem pqt_p2_kt)';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb014qtp2kt(pnam integer, pqui integer, pma_dv2 text, pma_dt text,
                                             ploai_khoan text, pma_bc text) RETURNS integer
LANGUAGE sql AS $$
    SELECT kveth.pqt_p2_kt('b014qtp2', pnam, pqui, pma_dv2, pma_bc, pma_dt, ploai_khoan)
$$;
COMMENT ON FUNCTION kveth.pb014qtp2kt(integer, integer, text, text, text, text) IS
    'Phần II B01.4/BCQT (bảng b014qtp2) của phí, lệ phí pma_dt (trống là tất cả) theo từng đơn vị cấp dưới vào TMPF0101QTX (xem pqt_p2_kt)';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb018qtp2kt(pnam integer, pqui integer, pma_dv2 text, pma_dt text,
                                             ploai_khoan text, pma_bc text) RETURNS integer
LANGUAGE sql AS $$
    SELECT kveth.pqt_p2_kt('b018qtp2', pnam, pqui, pma_dv2, pma_bc, pma_dt, ploai_khoan)
$$;
COMMENT ON FUNCTION kveth.pb018qtp2kt(integer, integer, text, text, text, text) IS
    'Phần II B01.8/BCQT (bảng b018qtp2) của nguồn kinh phí khác pma_dt (trống là tất cả) theo từng đơn vị cấp dưới vào TMPF0101QTX (xem pqt_p2_kt)';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb061bh2kt(pnam integer, pqui integer, pma_dv2 text) RETURNS integer
LANGUAGE sql AS $$
    SELECT kveth.pqt_p2_kt('b061bh2', pnam, pqui, pma_dv2, NULL, NULL, NULL)
$$;
COMMENT ON FUNCTION kveth.pb061bh2kt(integer, integer, text) IS
    'Phần II B06.1/BHXH (bảng b061bh2, số so_ps ở tien1_ps) theo từng đơn vị cấp dưới vào TMPF0101QTX (xem pqt_p2_kt)';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pbf2muc(pma_dv2 text, pnam integer, pqui integer, ploai_sl integer,
                                         pmuctm text, pma_nkp text, pma_bc text)
RETURNS TABLE (ma_bc varchar, ma_dv varchar, ten_dv varchar, so_ps numeric, so_lk numeric, tong_ps numeric,
               tong_lk numeric, rcount bigint)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_muc constant text := nullif(btrim(pmuctm), '');
    v_dt constant text := nullif(btrim(pma_nkp), '');
BEGIN
    -- one expense item (an item with its sub-items, or one sub-item) across the subordinate units: per unit
    -- the amount of the period and the year to date, with the totals and the number of units on every row;
    -- kind 1 all funding (b0qtp2), 2 one other funding source (b018qtp2), 3 one fee (b014qtp2)
    PERFORM kveth.pktra_qui(pqui);
    IF ploai_sl IS NULL OR ploai_sl NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'Loại bảng kê % không hợp lệ', coalesce(ploai_sl::text, '(trống)')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF v_muc IS NULL THEN
        RAISE EXCEPTION 'Chưa chọn mục' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    RETURN QUERY EXECUTE format(
        'WITH u AS (SELECT b.ma_dv, sum(b.tong_ps) AS ps, sum(b.tong_lk) AS lk FROM kveth.%I b '
        '            WHERE b.ma_dv2 = $1 AND b.nam = $2 AND b.qui = $3 AND b.ma_bc = $4 '
        '              AND (b.muc = $5 OR b.tieu_muc = $5) %s GROUP BY b.ma_dv) '
        'SELECT $4::varchar, u.ma_dv, coalesce(d.ten_hieu, u.ma_dv), u.ps, u.lk, sum(u.ps) OVER (), '
        '       sum(u.lk) OVER (), count(*) OVER () '
        '  FROM u LEFT JOIN kveth.dmdv d ON d.ma_dv2 = $1 AND d.nam = $2 AND d.ma_hieu = u.ma_dv '
        ' ORDER BY u.ma_dv COLLATE "C"',
        CASE ploai_sl WHEN 1 THEN 'b0qtp2' WHEN 2 THEN 'b018qtp2' ELSE 'b014qtp2' END,
        CASE WHEN ploai_sl = 1 THEN '' ELSE 'AND ($6 IS NULL OR b.ma_dt = $6)' END)
        USING pma_dv2, pnam, pqui, pma_bc, v_muc, v_dt;
END
$$;
COMMENT ON FUNCTION kveth.pbf2muc(text, integer, integer, integer, text, text, text) IS
    'Bảng kê một mục (mục cùng các tiểu mục, hoặc một tiểu mục) pmuctm của báo cáo pma_bc, quý pqui, qua các đơn vị cấp dưới: loại 1 mọi nguồn (b0qtp2), 2 một nguồn kinh phí khác pma_nkp (b018qtp2), 3 một phí, lệ phí pma_nkp (b014qtp2); mỗi đơn vị có số một dòng (ma_bc, ma_dv, ten_dv, so_ps, so_lk) theo mã đơn vị, mỗi dòng mang tổng tong_ps, tong_lk và số đơn vị rcount';

CREATE OR REPLACE FUNCTION kveth.pdcp1_2_gop(pnam integer, pma_dv2 text, ploai_bc integer, pma_bc text,
                                             pma_hieu text, ptheo_dt boolean)
RETURNS TABLE (ma_dv varchar, ten_dv varchar, ma_dt varchar, ten_dt varchar, tien1 numeric, tien2 numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_ma_ct text;
    p1 text;
    p2 text;
BEGIN
    -- the whole year's part-I amount of line pma_hieu against the part-II total, per unit (and per fee item
    -- or funding source); a unit with one side only is listed with the other side empty
    IF ploai_bc IS NULL OR ploai_bc NOT IN (1, 4, 8) OR (ptheo_dt AND ploai_bc = 1) THEN
        RAISE EXCEPTION 'Loại báo cáo % không hợp lệ', coalesce(ploai_bc::text, '(trống)')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    SELECT m.ma_ct INTO v_ma_ct FROM kveth.dmmaubc_d m
     WHERE m.ma_bc = pma_bc AND m.ma_hieu = btrim(pma_hieu) ORDER BY m.ma_ct COLLATE "C" LIMIT 1;
    IF v_ma_ct IS NULL THEN
        RAISE EXCEPTION 'Mẫu báo cáo % không có dòng mã số %', coalesce(pma_bc, '(trống)'), coalesce(pma_hieu, '(trống)')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    p1 := CASE ploai_bc WHEN 1 THEN 'b0qtp1' WHEN 4 THEN 'b014qtp1' ELSE 'b018qtp1' END;
    p2 := CASE ploai_bc WHEN 1 THEN 'b0qtp2' WHEN 4 THEN 'b014qtp2' ELSE 'b018qtp2' END;
    RETURN QUERY EXECUTE format(
        'WITH a AS (SELECT b.ma_dv, %1$s AS ma_dt, sum(b.tien) AS tien FROM kveth.%2$I b '
        '            WHERE b.ma_dv2 = $1 AND b.nam = $2 AND b.qui = 0 AND b.ma_bc = $3 AND b.ma_ct = $4 '
        '            GROUP BY 1, 2), '
        '     c AS (SELECT b.ma_dv, %1$s AS ma_dt, sum(b.tong_ps) AS tien FROM kveth.%3$I b '
        '            WHERE b.ma_dv2 = $1 AND b.nam = $2 AND b.qui = 0 AND b.ma_bc = $3 GROUP BY 1, 2), '
        '     j AS (SELECT coalesce(a.ma_dv, c.ma_dv) AS ma_dv, coalesce(a.ma_dt, c.ma_dt) AS ma_dt, '
        '                  a.tien AS tien1, c.tien AS tien2 '
        '             FROM a FULL JOIN c ON c.ma_dv = a.ma_dv AND c.ma_dt = a.ma_dt) '
        'SELECT j.ma_dv::varchar, coalesce(d.ten_hieu, j.ma_dv)::varchar, nullif(j.ma_dt, '''')::varchar, '
        '       (SELECT n.ten_hieu FROM kveth.%4$I n WHERE n.ma_dv2 = $1 AND n.nam = $2 AND n.ma_hieu = j.ma_dt)::varchar, '
        '       j.tien1, j.tien2 '
        '  FROM j LEFT JOIN kveth.dmdv d ON d.ma_dv2 = $1 AND d.nam = $2 AND d.ma_hieu = j.ma_dv '
        ' ORDER BY j.ma_dv COLLATE "C", j.ma_dt COLLATE "C"',
        CASE WHEN ptheo_dt THEN 'b.ma_dt' ELSE '''''::varchar' END, p1, p2,
        CASE ploai_bc WHEN 8 THEN 'dmnkpk' ELSE 'dmmucthu' END)
        USING pma_dv2, pnam, pma_bc, v_ma_ct;
END
$$;
COMMENT ON FUNCTION kveth.pdcp1_2_gop(integer, text, integer, text, text, boolean) IS
    'Đối chiếu số kinh phí đã sử dụng cả năm của báo cáo pma_bc: tien1 là số phần I (b0qtp1, b014qtp1, b018qtp1 theo ploai_bc 1, 4, 8) của dòng mã số pma_hieu, tien2 là tổng chi phần II; mỗi đơn vị (và mỗi phí, nguồn khi ptheo_dt) có số ở một trong hai phần một dòng; dòng pma_hieu phải có trong mẫu';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pdcp1_2(pnam integer, pma_dv2 text, ploai_bc integer, pma_bc text, pma_hieu text)
RETURNS TABLE (ma_dv varchar, ten_dv varchar, tien1 numeric, tien2 numeric)
LANGUAGE sql STABLE AS $$
    SELECT g.ma_dv, g.ten_dv, sum(g.tien1), sum(g.tien2)
      FROM kveth.pdcp1_2_gop(pnam, pma_dv2, ploai_bc, pma_bc, pma_hieu, false) g
     GROUP BY g.ma_dv, g.ten_dv
     ORDER BY g.ma_dv COLLATE "C"
$$;
COMMENT ON FUNCTION kveth.pdcp1_2(integer, text, integer, text, text) IS
    'Đối chiếu phần I và phần II theo đơn vị (ma_dv, ten_dv, tien1, tien2; xem pdcp1_2_gop)';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pdcp1_2x(pnam integer, pma_dv2 text, ploai_bc integer, pma_bc text, pma_hieu text)
RETURNS TABLE (ma_dv varchar, ten_dv varchar, ma_dt varchar, ten_dt varchar, tien1 numeric, tien2 numeric)
LANGUAGE sql STABLE AS $$
    SELECT * FROM kveth.pdcp1_2_gop(pnam, pma_dv2, ploai_bc, pma_bc, pma_hieu, true)
$$;
COMMENT ON FUNCTION kveth.pdcp1_2x(integer, text, integer, text, text) IS
    'Đối chiếu phần I và phần II theo đơn vị và phí, lệ phí (ploai_bc 4) hoặc nguồn kinh phí khác (8) (xem pdcp1_2_gop)';
