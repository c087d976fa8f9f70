-- Report functions: B01/BCTC of units, blocks and intermediate units, and the temporary tables of the settlement
-- cross-tabs (their functions are in kveth_reports_settlement.sql). Each function fills the report temporary
-- tables that the selects after it in the same request read, and returns the rows written.

-- Report temporary tables: one creator each. Later reports add columns here, never a second CREATE.

-- @report-table tmpb01qt1
CREATE OR REPLACE FUNCTION kveth.ptao_tmp_tmpb01qt1() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- settlement lines: by line and classification (khoản '000' rows carry the loại totals), or by line alone
    -- with the columns of B01.3 (nannd ...) and B06/BHXH (so_ps ...); ma_dt is the fee item or funding source
    CREATE TEMP TABLE IF NOT EXISTS tmpb01qt1 (
        ma_ct varchar(30) COLLATE "C", stt varchar(30), ten_hieu varchar(500), ma_hieu varchar(30),
        kieuin varchar(3), chitiet varchar(1), loai varchar(3) COLLATE "C", khoan varchar(3) COLLATE "C",
        tien numeric, tien_dv numeric,
        nannd numeric, ncsnd numeric, ntb numeric, nannd_dv numeric, ncsnd_dv numeric, ntb_dv numeric,
        so_ps numeric, so_lk numeric, sn_ps numeric, sn_lk numeric, so_ps_dv numeric,
        ma_dt varchar(30), ten_dt varchar(360)
    ) ON COMMIT DROP;
    TRUNCATE tmpb01qt1;
END
$$;
COMMENT ON FUNCTION kveth.ptao_tmp_tmpb01qt1() IS 'Tạo (hoặc làm trống) bảng tạm tmpb01qt1 của giao dịch';

-- @report-table tmplkps
CREATE OR REPLACE FUNCTION kveth.ptao_tmp_tmplkps() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- the amount columns of a settlement cross-tab in print order; a loại opens with its total column
    CREATE TEMP TABLE IF NOT EXISTS tmplkps (
        ten_loai varchar(360), ten varchar(360), khoan varchar(3) COLLATE "C", sokhoanps integer,
        loai_khoan varchar(6) COLLATE "C", ord integer
    ) ON COMMIT DROP;
    TRUNCATE tmplkps;
END
$$;
COMMENT ON FUNCTION kveth.ptao_tmp_tmplkps() IS 'Tạo (hoặc làm trống) bảng tạm tmplkps của giao dịch';

CREATE OR REPLACE FUNCTION kveth.pcongthuc_la(pbang text, pma_bc text)
RETURNS TABLE (ma_ct varchar, nguon_ct varchar, dau integer)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    vong text;
BEGIN
    -- expand the formulas of the template's 'K' lines down to the entered lines they add up, so that one
    -- set-based sum gives every computed line at once (the same result as a pass in dependency order)
    IF pbang NOT IN ('dmmaubctc', 'dmmaubc_d') THEN
        RAISE EXCEPTION 'Bảng mẫu báo cáo % không hợp lệ', coalesce(pbang, '(trống)')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    WITH RECURSIVE
    tpl AS (
        SELECT m.ma_ct, m.ma_hieu, m.chitiet, m.congthuc FROM kveth.dmmaubctc m
         WHERE pbang = 'dmmaubctc' AND m.ma_bc = pma_bc
        UNION ALL
        SELECT m.ma_ct, m.ma_hieu, m.chitiet, m.congthuc FROM kveth.dmmaubc_d m
         WHERE pbang = 'dmmaubc_d' AND m.ma_bc = pma_bc),
    -- a code names the first line that has it in ma_ct order, letter case aside
    code AS (
        SELECT DISTINCT ON (lower(t.ma_hieu)) lower(t.ma_hieu) AS k, t.ma_ct
          FROM tpl t WHERE t.ma_hieu IS NOT NULL
         ORDER BY lower(t.ma_hieu), t.ma_ct COLLATE "C"),
    -- each term is closed by ';' (text after the last one is no term): a sign, then the code as written
    term AS (
        SELECT t.ma_ct, c.ma_ct AS target, CASE WHEN left(x.term, 1) = '+' THEN 1 ELSE -1 END AS dau
          FROM tpl t
         CROSS JOIN LATERAL unnest(string_to_array(t.congthuc, ';')) WITH ORDINALITY AS x(term, n)
          JOIN code c ON c.k = lower(substr(x.term, 2))
         WHERE t.chitiet = 'K' AND t.congthuc <> ''
           AND x.n < cardinality(string_to_array(t.congthuc, ';')) AND length(x.term) > 1),
    expand AS (
        SELECT tm.ma_ct AS root, tm.target AS node, tm.dau, ARRAY[tm.ma_ct, tm.target]::varchar[] AS path,
               tm.ma_ct = tm.target AS cycle
          FROM term tm
        UNION ALL
        SELECT e.root, tm.target, e.dau * tm.dau, e.path || tm.target, tm.target = ANY (e.path)
          FROM expand e JOIN term tm ON tm.ma_ct = e.node
         WHERE NOT e.cycle)
    SELECT array_to_string(e.path, ' → ') INTO vong FROM expand e WHERE e.cycle LIMIT 1;
    IF vong IS NOT NULL THEN
        RAISE EXCEPTION 'Công thức của mẫu báo cáo % bị vòng: %', pma_bc, vong
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    RETURN QUERY
    WITH RECURSIVE
    tpl AS (
        SELECT m.ma_ct, m.ma_hieu, m.chitiet, m.congthuc FROM kveth.dmmaubctc m
         WHERE pbang = 'dmmaubctc' AND m.ma_bc = pma_bc
        UNION ALL
        SELECT m.ma_ct, m.ma_hieu, m.chitiet, m.congthuc FROM kveth.dmmaubc_d m
         WHERE pbang = 'dmmaubc_d' AND m.ma_bc = pma_bc),
    code AS (
        SELECT DISTINCT ON (lower(t.ma_hieu)) lower(t.ma_hieu) AS k, t.ma_ct
          FROM tpl t WHERE t.ma_hieu IS NOT NULL
         ORDER BY lower(t.ma_hieu), t.ma_ct COLLATE "C"),
    term AS (
        SELECT t.ma_ct, c.ma_ct AS target, CASE WHEN left(x.term, 1) = '+' THEN 1 ELSE -1 END AS dau
          FROM tpl t
         CROSS JOIN LATERAL unnest(string_to_array(t.congthuc, ';')) WITH ORDINALITY AS x(term, n)
          JOIN code c ON c.k = lower(substr(x.term, 2))
         WHERE t.chitiet = 'K' AND t.congthuc <> ''
           AND x.n < cardinality(string_to_array(t.congthuc, ';')) AND length(x.term) > 1),
    expand AS (
        SELECT tm.ma_ct AS root, tm.target AS node, tm.dau FROM term tm
        UNION ALL
        SELECT e.root, tm.target, e.dau * tm.dau FROM expand e JOIN term tm ON tm.ma_ct = e.node)
    -- a 'K' line without a formula counts 0 where it is named, so only entered lines are leaves
    SELECT e.root, e.node, sum(e.dau)::integer
      FROM expand e JOIN tpl t ON t.ma_ct = e.node
     WHERE t.chitiet IS DISTINCT FROM 'K'
     GROUP BY e.root, e.node;
END
$$;
COMMENT ON FUNCTION kveth.pcongthuc_la(text, text) IS
    'Các dòng nhập (nguon_ct) mà mỗi dòng K có công thức của mẫu pma_bc (bảng pbang: dmmaubctc hoặc dmmaubc_d) cộng (dau 1) hoặc trừ (dau -1), đã khai triển qua các dòng K khác. Công thức: mỗi số hạng là dấu rồi mã dòng, kết thúc bằng ";"; "+" cộng, dấu khác trừ; mã so khớp không phân biệt hoa thường với dòng đầu tiên theo ma_ct có mã đó; mã không có dòng nào bị bỏ qua; dòng K không có công thức tính là 0. Công thức bị vòng thì báo lỗi';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb01tc_gop(pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                            pma_khoi text, pma_bc text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_dv constant text := nullif(btrim(pma_dv), '');
    v_khoi constant text := nullif(btrim(pma_khoi), '');
    v_qui constant integer := coalesce(pqui, 0);
    filled integer;
BEGIN
    -- sum the stored statements pma_bc of the unit, the block's units or all units into tmpb01tc1 on the
    -- lines of their template, then compute the 'K' lines from those sums
    PERFORM kveth.pktra_qui(v_qui);
    PERFORM kveth.ptao_tmp_tmpb01tc1();
    INSERT INTO tmpb01tc1 (ma_ct, stt, ma_hieu, ten_hieu, thuyet_minh, so_cuoi, so_dau, kieuin, chitiet)
    WITH tpl AS (
        SELECT m.ma_ct, m.stt, m.ma_hieu, m.ten_hieu, m.thuyet_minh, m.kieuin, m.chitiet
          FROM kveth.dmmaubctc m WHERE m.ma_bc = pma_bc),
    src AS (
        SELECT b.ma_ct, sum(b.so_cuoi) AS so_cuoi, sum(b.so_dau) AS so_dau
          FROM kveth.b0tc b
         WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = v_qui AND b.ma_bc = pma_bc
           AND (v_dv IS NULL OR b.ma_dv = v_dv)
           AND (v_khoi IS NULL OR b.ma_dv IN (SELECT d.ma_hieu FROM kveth.dmdv d
                                               WHERE d.ma_dv2 = pma_dv2 AND d.nam = pnam AND d.ma_khoi = v_khoi))
         GROUP BY b.ma_ct),
    calc AS (
        SELECT f.ma_ct, sum(f.dau * coalesce(s.so_cuoi, 0)) AS so_cuoi, sum(f.dau * coalesce(s.so_dau, 0)) AS so_dau
          FROM kveth.pcongthuc_la('dmmaubctc', pma_bc) f LEFT JOIN src s ON s.ma_ct = f.nguon_ct
         GROUP BY f.ma_ct)
    SELECT t.ma_ct, t.stt, t.ma_hieu, t.ten_hieu, t.thuyet_minh,
           CASE WHEN t.chitiet = 'K' THEN coalesce(c.so_cuoi, 0) ELSE s.so_cuoi END,
           CASE WHEN t.chitiet = 'K' THEN coalesce(c.so_dau, 0) ELSE s.so_dau END,
           t.kieuin, t.chitiet
      FROM tpl t
      LEFT JOIN src s ON s.ma_ct = t.ma_ct
      LEFT JOIN calc c ON c.ma_ct = t.ma_ct
     ORDER BY t.ma_ct COLLATE "C";
    GET DIAGNOSTICS filled = ROW_COUNT;
    RETURN filled;
END
$$;
COMMENT ON FUNCTION kveth.pb01tc_gop(integer, integer, text, text, text, text) IS
    'Cộng các báo cáo pma_bc đã lưu (b0tc) của năm và quý (trống là 0) của đơn vị pma_dv, các đơn vị thuộc khối pma_khoi (dmdv.ma_khoi) hoặc mọi đơn vị (cả hai trống; có cả hai thì đơn vị đó khi thuộc khối) vào bảng tạm tmpb01tc1 theo các dòng của mẫu pma_bc (ghép theo ma_ct); dòng K tính lại theo công thức từ các số đã cộng (xem pcongthuc_la), dòng K không có công thức là 0; trả về số dòng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb01tc(pnam integer, pqui integer, pma_dv2 text, pma_dv text, pma_khoi text)
RETURNS integer LANGUAGE plpgsql AS $$
BEGIN
    -- B01/BCTC of a unit, a block or all units
    RETURN kveth.pb01tc_gop(pnam, pqui, pma_dv2, pma_dv, pma_khoi, 'B01TC');
END
$$;
COMMENT ON FUNCTION kveth.pb01tc(integer, integer, text, text, text) IS
    'B01/BCTC vào bảng tạm tmpb01tc1 (ma_ct, stt, ma_hieu, ten_hieu, thuyet_minh, so_cuoi, so_dau, kieuin, chitiet): các dòng B01TC đã lưu của đơn vị pma_dv, các đơn vị của khối pma_khoi, hoặc mọi đơn vị khi cả hai trống, cộng lại theo từng dòng của mẫu; dòng K tính theo công thức một lượt theo ma_ct; gọi lại trong cùng giao dịch thì làm lại từ đầu; trả về số dòng';

-- @report-function
CREATE OR REPLACE FUNCTION kveth.pb01tcdv(pnam integer, pqui integer, pma_dv2 text, pma_dv text,
                                          pma_khoi text) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    -- B01/BCTC-TH that intermediate units sent up, for one quarter
    RETURN kveth.pb01tc_gop(pnam, pqui, pma_dv2, pma_dv, pma_khoi, 'B01TCTH');
END
$$;
COMMENT ON FUNCTION kveth.pb01tcdv(integer, integer, text, text, text) IS
    'B01/BCTC tổng hợp do đơn vị trung gian gửi lên vào bảng tạm tmpb01tc1: các dòng B01TCTH đã lưu của quý pqui (trống là 0) của đơn vị pma_dv, các đơn vị của khối pma_khoi, hoặc mọi đơn vị, cộng lại theo các dòng của mẫu B01TCTH; dòng K tính theo công thức; trả về số dòng';
