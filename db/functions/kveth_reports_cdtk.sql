-- Trial-balance reports: the consolidated trial balance, one account across the subordinate units, and the
-- check of the units' trial balances. They read every row of a period once; compiling that plan (JIT) costs
-- more than it saves, so it is off for them. Units may send an account together with its sub-accounts; only the
-- lowest rows of a unit (no longer account of that unit starts with theirs) are counted, and parents are
-- summed from them, so nothing is counted twice.

-- The unit's rows of one period that are its lowest, with the closing balance the unit states or, when it
-- states none, the opening balance moved by the period's movements (on the side of the result). With ptk
-- only the rows of that account and its sub-accounts. The lowest rows carry their mark (thap_nhat, kept by
-- cdtk's triggers), so they are read in one pass without walking each unit's rows in account order; it only
-- reads, so the reports built on it may scan the period with parallel workers, as a plain GROUP BY does.
-- @report-function
CREATE OR REPLACE FUNCTION kveth.pcdtk_la(pma_dv2 text, pnam integer, pqui integer, pma_khoi text, pma_dv text,
                                          ptk text)
RETURNS TABLE (ma_dv varchar, tk varchar, du_no1 numeric, du_co1 numeric, ps_no numeric, ps_co numeric,
               lk_no numeric, lk_co numeric, du_no2 numeric, du_co2 numeric)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT d.ma_dv, d.tk, d.du_no1, d.du_co1, d.ps_no, d.ps_co, d.lk_no, d.lk_co,
           CASE WHEN d.du_no2 IS NOT NULL OR d.du_co2 IS NOT NULL THEN coalesce(d.du_no2, 0)
                ELSE greatest(d.du_no1 - d.du_co1 + d.ps_no - d.ps_co, 0) END,
           CASE WHEN d.du_no2 IS NOT NULL OR d.du_co2 IS NOT NULL THEN coalesce(d.du_co2, 0)
                ELSE greatest(d.du_co1 - d.du_no1 + d.ps_co - d.ps_no, 0) END
      FROM (SELECT c.ma_dv, c.tk, coalesce(c.du_no1, 0) AS du_no1, coalesce(c.du_co1, 0) AS du_co1,
                   coalesce(c.ps_no, 0) AS ps_no, coalesce(c.ps_co, 0) AS ps_co,
                   coalesce(c.lk_no, 0) AS lk_no, coalesce(c.lk_co, 0) AS lk_co, c.du_no2, c.du_co2
              FROM kveth.cdtk c
             WHERE c.ma_dv2 = pma_dv2 AND c.nam = pnam AND c.qui = pqui AND c.thap_nhat
               AND (pma_dv IS NULL OR c.ma_dv = pma_dv)
               AND (ptk IS NULL OR starts_with(c.tk COLLATE "C", ptk COLLATE "C"))
               AND (pma_khoi IS NULL OR EXISTS (SELECT 1 FROM kveth.dmdv u
                                                WHERE u.ma_dv2 = pma_dv2 AND u.nam = pnam AND u.ma_hieu = c.ma_dv
                                                  AND u.ma_khoi = pma_khoi))) d
$$;
COMMENT ON FUNCTION kveth.pcdtk_la(text, integer, integer, text, text, text) IS
    'Các dòng thấp nhất của bảng cân đối tài khoản của từng đơn vị cấp dưới trong kỳ, với số dư cuối kỳ (đơn vị lập, hoặc tính)';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pcdtk(pma_dv2 text, pnam integer, pqui integer, pma_khoi text, pma_dv text)
RETURNS TABLE (tk varchar, ten_tk varchar, trong_bang smallint, du_no1 numeric, du_co1 numeric, ps_no numeric,
               ps_co numeric, lk_no numeric, lk_co numeric, du_no2 numeric, du_co2 numeric)
LANGUAGE plpgsql STABLE SET jit = off AS $$
BEGIN
    -- the units' lowest rows summed by account, then carried up to every parent account of the chart
    PERFORM kveth.pktra_qui(pqui);
    RETURN QUERY
    WITH la AS (
        SELECT l.tk, sum(l.du_no1) AS du_no1, sum(l.du_co1) AS du_co1, sum(l.ps_no) AS ps_no,
               sum(l.ps_co) AS ps_co, sum(l.lk_no) AS lk_no, sum(l.lk_co) AS lk_co,
               sum(l.du_no2) AS du_no2, sum(l.du_co2) AS du_co2
          FROM kveth.pcdtk_la(pma_dv2, pnam, pqui, pma_khoi, pma_dv, NULL) l
         GROUP BY l.tk
    ), len AS (
        SELECT la.*, n
          FROM la, generate_series(least(3, char_length(la.tk)), char_length(la.tk)) AS n
    ), cap AS (
        SELECT left(len.tk, len.n)::varchar AS tk, len.n, len.tk AS tk_la, len.du_no1, len.du_co1, len.ps_no,
               len.ps_co, len.lk_no, len.lk_co, len.du_no2, len.du_co2
          FROM len
    )
    SELECT cap.tk, t.ten_hieu::varchar,
           coalesce(t.trong_bang, CASE WHEN left(cap.tk, 1) = '0' THEN 2 ELSE 1 END)::smallint,
           sum(cap.du_no1), sum(cap.du_co1), sum(cap.ps_no), sum(cap.ps_co), sum(cap.lk_no), sum(cap.lk_co),
           sum(cap.du_no2), sum(cap.du_co2)
      FROM cap
      LEFT JOIN kveth.dmtk t ON t.ma_dv2 = pma_dv2 AND t.nam = pnam AND t.ma_hieu = cap.tk
     WHERE cap.tk = cap.tk_la OR t.ma_hieu IS NOT NULL
     GROUP BY cap.tk, t.ten_hieu, t.trong_bang
    HAVING sum(abs(cap.du_no1) + abs(cap.du_co1) + abs(cap.ps_no) + abs(cap.ps_co) + abs(cap.lk_no)
               + abs(cap.lk_co) + abs(cap.du_no2) + abs(cap.du_co2)) <> 0
     ORDER BY 3, cap.tk COLLATE "C";
END
$$;
COMMENT ON FUNCTION kveth.pcdtk(text, integer, integer, text, text) IS
    'Bảng cân đối tài khoản tổng hợp của các đơn vị cấp dưới (một đơn vị, một khối hoặc tất cả) trong quý; mỗi tài khoản của hệ thống cộng từ các tài khoản con; bỏ các tài khoản không có số';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pcdtk2(pma_dv2 text, pnam integer, pqui integer, pma_khoi text, pma_dv text)
RETURNS TABLE (tk varchar, ten_tk varchar, trong_bang smallint, du_no1 numeric, du_co1 numeric, ps_no numeric,
               ps_co numeric, lk_no numeric, lk_co numeric, du_no2 numeric, du_co2 numeric)
LANGUAGE sql STABLE AS $$ SELECT * FROM kveth.pcdtk(pma_dv2, pnam, pqui, pma_khoi, pma_dv) $$;
COMMENT ON FUNCTION kveth.pcdtk2(text, integer, integer, text, text) IS
    'Bảng cân đối tài khoản tổng hợp, mẫu thứ hai của danh mục báo cáo: cùng số liệu như pcdtk';

-- @report-table tmpcdtk
CREATE OR REPLACE FUNCTION kveth.ptao_tmp_tmpcdtk() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- one account's trial-balance figures per subordinate unit
    CREATE TEMP TABLE IF NOT EXISTS tmpcdtk (
        ma_dv varchar(30), ten_dv varchar(360), tk varchar(30), ten_tk varchar(360),
        du_no1 numeric, du_co1 numeric, ps_no numeric, ps_co numeric, lk_no numeric, lk_co numeric,
        du_no2 numeric, du_co2 numeric
    ) ON COMMIT DROP;
    TRUNCATE tmpcdtk;
END
$$;
COMMENT ON FUNCTION kveth.ptao_tmp_tmpcdtk() IS 'Tạo (hoặc làm trống) bảng tạm tmpcdtk của giao dịch';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb1tk(pnam integer, pqui integer, pma_dv2 text, ptk text, pma_khoi text)
RETURNS integer LANGUAGE plpgsql SET jit = off AS $$
DECLARE
    lines integer;
BEGIN
    -- one row per subordinate unit that sent a trial balance for the period: its figures of the account
    PERFORM kveth.pktra_qui(pqui);
    IF coalesce(btrim(ptk), '') = '' THEN
        RAISE EXCEPTION 'Chưa chọn tài khoản' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    PERFORM kveth.ptao_tmp_tmpcdtk();
    WITH s AS MATERIALIZED (
        SELECT l.ma_dv, sum(l.du_no1) AS du_no1, sum(l.du_co1) AS du_co1, sum(l.ps_no) AS ps_no,
               sum(l.ps_co) AS ps_co, sum(l.lk_no) AS lk_no, sum(l.lk_co) AS lk_co, sum(l.du_no2) AS du_no2,
               sum(l.du_co2) AS du_co2
          FROM kveth.pcdtk_la(pma_dv2, pnam, pqui, pma_khoi, NULL, btrim(ptk)) l
         GROUP BY l.ma_dv
    )
    INSERT INTO tmpcdtk (ma_dv, ten_dv, tk, ten_tk, du_no1, du_co1, ps_no, ps_co, lk_no, lk_co, du_no2, du_co2)
    SELECT d.ma_hieu, d.ten_hieu, btrim(ptk), t.ten_hieu,
           coalesce(s.du_no1, 0), coalesce(s.du_co1, 0), coalesce(s.ps_no, 0), coalesce(s.ps_co, 0),
           coalesce(s.lk_no, 0), coalesce(s.lk_co, 0), coalesce(s.du_no2, 0), coalesce(s.du_co2, 0)
      FROM kveth.dmdv d
      LEFT JOIN kveth.dmtk t ON t.ma_dv2 = pma_dv2 AND t.nam = pnam AND t.ma_hieu = btrim(ptk)
      LEFT JOIN s ON s.ma_dv = d.ma_hieu
     WHERE d.ma_dv2 = pma_dv2 AND d.nam = pnam AND (pma_khoi IS NULL OR d.ma_khoi = pma_khoi)
       AND EXISTS (SELECT 1 FROM kveth.cdtk c
                    WHERE c.ma_dv2 = pma_dv2 AND c.nam = pnam AND c.qui = pqui AND c.ma_dv = d.ma_hieu);
    GET DIAGNOSTICS lines = ROW_COUNT;
    RETURN lines;
END
$$;
COMMENT ON FUNCTION kveth.pb1tk(integer, integer, text, text, text) IS
    'Số liệu bảng cân đối của một tài khoản (cộng các tài khoản con) theo từng đơn vị cấp dưới đã gửi bảng cân đối trong kỳ, vào bảng tạm tmpcdtk; trả về số đơn vị';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pcheck_cdtk2(pma_dv2 text, pnam integer, pqui integer)
RETURNS TABLE (ma_dv varchar, ten_dv varchar, tk varchar, ma_kt varchar, noi_dung varchar, chenh_lech numeric)
LANGUAGE plpgsql STABLE SET jit = off AS $$
BEGIN
    -- the rows that break a rule: per unit, debit totals equal credit totals (on-balance-sheet accounts);
    -- per account, a closing balance the unit states equals its opening balance moved by the movements
    PERFORM kveth.pktra_qui(pqui);
    RETURN QUERY
    WITH la AS (
        SELECT l.* FROM kveth.pcdtk_la(pma_dv2, pnam, pqui, NULL, NULL, NULL) l
         WHERE left(l.tk, 1) <> '0'
    ), tong AS (
        SELECT la.ma_dv, sum(la.du_no1 - la.du_co1) AS dau, sum(la.ps_no - la.ps_co) AS ps,
               sum(la.du_no2 - la.du_co2) AS cuoi
          FROM la GROUP BY la.ma_dv
    ), loi AS (
        SELECT tong.ma_dv, NULL::varchar AS tk, k.ma_kt, k.noi_dung, k.chenh_lech
          FROM tong
         CROSS JOIN LATERAL (VALUES
             ('01', 'Tổng số dư đầu kỳ bên Nợ khác tổng số dư đầu kỳ bên Có', tong.dau),
             ('02', 'Tổng số phát sinh trong kỳ bên Nợ khác tổng số phát sinh bên Có', tong.ps),
             ('03', 'Tổng số dư cuối kỳ bên Nợ khác tổng số dư cuối kỳ bên Có', tong.cuoi)) AS k(ma_kt, noi_dung, chenh_lech)
         WHERE k.chenh_lech <> 0
        UNION ALL
        SELECT c.ma_dv, c.tk, '04', 'Số dư cuối kỳ khác số dư đầu kỳ cộng số phát sinh trong kỳ',
               (coalesce(c.du_no2, 0) - coalesce(c.du_co2, 0))
               - (coalesce(c.du_no1, 0) - coalesce(c.du_co1, 0) + coalesce(c.ps_no, 0) - coalesce(c.ps_co, 0))
          FROM kveth.cdtk c
         WHERE c.ma_dv2 = pma_dv2 AND c.nam = pnam AND c.qui = pqui
           AND (c.du_no2 IS NOT NULL OR c.du_co2 IS NOT NULL)
           AND (coalesce(c.du_no2, 0) - coalesce(c.du_co2, 0))
               <> (coalesce(c.du_no1, 0) - coalesce(c.du_co1, 0) + coalesce(c.ps_no, 0) - coalesce(c.ps_co, 0))
    )
    SELECT loi.ma_dv::varchar, d.ten_hieu::varchar, loi.tk::varchar, loi.ma_kt::varchar, loi.noi_dung::varchar,
           loi.chenh_lech
      FROM loi
      LEFT JOIN kveth.dmdv d ON d.ma_dv2 = pma_dv2 AND d.nam = pnam AND d.ma_hieu = loi.ma_dv
     ORDER BY loi.ma_dv COLLATE "C", loi.ma_kt, loi.tk COLLATE "C";
END
$$;
COMMENT ON FUNCTION kveth.pcheck_cdtk2(text, integer, integer) IS
    'Kiểm tra bảng cân đối tài khoản của các đơn vị cấp dưới trong quý: tổng Nợ bằng tổng Có (đầu kỳ, phát sinh, cuối kỳ, tài khoản trong bảng) và số dư cuối kỳ đơn vị lập bằng đầu kỳ cộng phát sinh; trả về các dòng sai';
