-- The B01.x settlement reports of subordinate units: making and deleting the rows of parts I and II.
-- A creation adds only what is missing (the tables' unique keys decide), so a repeated call adds nothing.
-- The lines keyed in: reading them takes a right.
-- @stored-lines kveth.b0qtp1 kveth.b014qtp1 kveth.b018qtp1 kveth.b013qtp1 kveth.b0qtp2 kveth.b014qtp2
-- @stored-lines kveth.b018qtp2

-- The tables these functions write, with whether their rows carry a fee item or funding source (ma_dt).
CREATE OR REPLACE FUNCTION kveth.pbang_qt(pbang text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    -- refuse any other table: the name goes into the statement text
    IF pbang IN ('b0qtp1', 'b0qtp2') THEN
        RETURN false;
    ELSIF pbang IN ('b014qtp1', 'b018qtp1', 'b014qtp2', 'b018qtp2') THEN
        RETURN true;
    END IF;
    RAISE EXCEPTION 'Bảng % không phải bảng báo cáo quyết toán', pbang USING ERRCODE = 'invalid_parameter_value';
END
$$;
COMMENT ON FUNCTION kveth.pbang_qt(text) IS
    'Bảng báo cáo quyết toán phần I, II có khóa phí, lệ phí hoặc nguồn khác (ma_dt) hay không; báo lỗi với bảng khác';

CREATE OR REPLACE FUNCTION kveth.pxoa_qt(pbang text, pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                         pma_bc text, pma_dt text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    keys text;
    removed integer;
BEGIN
    -- delete the unit's rows of a settlement table for the period: of report pma_bc where the table keeps
    -- several reports, and of fee item or funding source pma_dt where its rows carry one; any other table is
    -- refused (by pbang_qt): the name goes into the statement text
    IF pbang IN ('b01qt', 'f0101qt', 'b061bh2', 'b071qt', 'b072qt') THEN
        keys := '';
    ELSIF pbang = 'b06bh' THEN
        keys := ' AND b.ma_bc = $5';
    ELSE
        keys := ' AND b.ma_bc = $5' || CASE WHEN kveth.pbang_qt(pbang) THEN ' AND b.ma_dt = $6' ELSE '' END;
    END IF;
    EXECUTE format('DELETE FROM kveth.%I b WHERE b.ma_dv2 = $1 AND b.nam = $2 AND b.qui = $3 AND b.ma_dv = $4%s',
                   pbang, keys)
        USING pma_dv2, pnam, pqui, pma_dv, pma_bc, pma_dt;
    GET DIAGNOSTICS removed = ROW_COUNT;
    RETURN removed;
END
$$;
COMMENT ON FUNCTION kveth.pxoa_qt(text, text, integer, integer, text, text, text) IS
    'Xóa các dòng của đơn vị trong kỳ ở một bảng báo cáo quyết toán (B01.x phần I, II, B01/BCQT, F01-01, B06, B06.1 phần II, B07): chỉ của báo cáo pma_bc ở bảng giữ nhiều báo cáo, chỉ của phí, lệ phí hoặc nguồn khác pma_dt ở bảng có ma_dt; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pdelb0qtp1(pma_dv2 text, pnam integer, pqui integer, pma_dv text, pma_bc text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_qt('b0qtp1', pma_dv2, pnam, pqui, pma_dv, pma_bc, NULL) $$;
COMMENT ON FUNCTION kveth.pdelb0qtp1(text, integer, integer, text, text) IS
    'Xóa phần I báo cáo pma_bc (B01.1, B01.5, B01.9 ...) của đơn vị trong kỳ; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pdelb014qtp1(pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                              pma_dt text, pma_bc text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_qt('b014qtp1', pma_dv2, pnam, pqui, pma_dv, pma_bc, pma_dt) $$;
COMMENT ON FUNCTION kveth.pdelb014qtp1(text, integer, integer, text, text, text) IS
    'Xóa phần I B01.4/BCQT của đơn vị cho một phí, lệ phí trong kỳ; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pdelb018qtp1(pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                              pma_dt text, pma_bc text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_qt('b018qtp1', pma_dv2, pnam, pqui, pma_dv, pma_bc, pma_dt) $$;
COMMENT ON FUNCTION kveth.pdelb018qtp1(text, integer, integer, text, text, text) IS
    'Xóa phần I B01.8/BCQT của đơn vị cho một nguồn kinh phí khác trong kỳ; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pdelb0qtp2(pma_dv2 text, pnam integer, pqui integer, pma_dv text, pma_bc text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_qt('b0qtp2', pma_dv2, pnam, pqui, pma_dv, pma_bc, NULL) $$;
COMMENT ON FUNCTION kveth.pdelb0qtp2(text, integer, integer, text, text) IS
    'Xóa phần II báo cáo pma_bc của đơn vị trong kỳ; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pdelb014qtp2(pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                              pma_dt text, pma_bc text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_qt('b014qtp2', pma_dv2, pnam, pqui, pma_dv, pma_bc, pma_dt) $$;
COMMENT ON FUNCTION kveth.pdelb014qtp2(text, integer, integer, text, text, text) IS
    'Xóa phần II B01.4/BCQT của đơn vị cho một phí, lệ phí trong kỳ; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pdelb018qtp2(pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                              pma_dt text, pma_bc text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_qt('b018qtp2', pma_dv2, pnam, pqui, pma_dv, pma_bc, pma_dt) $$;
COMMENT ON FUNCTION kveth.pdelb018qtp2(text, integer, integer, text, text, text) IS
    'Xóa phần II B01.8/BCQT của đơn vị cho một nguồn kinh phí khác trong kỳ; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.ptaodong_mau(pbang text, pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                              pma_bc text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    added integer;
BEGIN
    -- make the lines of template pma_bc that the unit's report of the period lacks, in a table that keeps the
    -- template's lines (b013qtp1, b06bh); any other table is refused: the name goes into the statement text
    IF pbang NOT IN ('b013qtp1', 'b06bh') THEN
        RAISE EXCEPTION 'Bảng % không giữ dòng mẫu báo cáo', pbang USING ERRCODE = 'invalid_parameter_value';
    END IF;
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    IF NOT EXISTS (SELECT 1 FROM kveth.dmmaubc_d m WHERE m.ma_bc = pma_bc) THEN
        RAISE EXCEPTION 'Chưa có mẫu báo cáo %', pma_bc USING ERRCODE = 'no_data_found';
    END IF;
    EXECUTE format('INSERT INTO kveth.%I (ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, stt, ten_hieu, ma_hieu, kieuin, '
                   'chitiet, congthuc) '
                   'SELECT $1, $2, $3, $4, m.ma_bc, m.ma_ct, m.stt, m.ten_hieu, m.ma_hieu, m.kieuin, m.chitiet, '
                   'm.congthuc FROM kveth.dmmaubc_d m WHERE m.ma_bc = $5 ON CONFLICT DO NOTHING', pbang)
        USING pma_dv2, pnam, pqui, pma_dv, pma_bc;
    GET DIAGNOSTICS added = ROW_COUNT;
    RETURN added;
END
$$;
COMMENT ON FUNCTION kveth.ptaodong_mau(text, text, integer, integer, text, text) IS
    'Tạo các dòng còn thiếu của mẫu pma_bc trong bảng pbang (b013qtp1, b06bh) cho đơn vị trong kỳ; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pinsertb013qtp1(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_mau('b013qtp1', pma_dv2, pnam, pqui, pma_dv, 'B013QT') $$;
COMMENT ON FUNCTION kveth.pinsertb013qtp1(text, integer, integer, text) IS
    'Tạo các dòng còn thiếu của B01.3/BCQT của đơn vị trong kỳ từ mẫu dmmaubc_d; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pdelb013qtp1(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    removed integer;
BEGIN
    -- delete the unit's B01.3 of the period
    DELETE FROM kveth.b013qtp1 b
     WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = pqui AND b.ma_dv = pma_dv;
    GET DIAGNOSTICS removed = ROW_COUNT;
    RETURN removed;
END
$$;
COMMENT ON FUNCTION kveth.pdelb013qtp1(text, integer, integer, text) IS
    'Xóa B01.3/BCQT của đơn vị trong kỳ; trả về số dòng đã xóa';

-- The rows of one item (an expense item, or a revenue item with pthu): its heading row (no sub-item, the
-- item's name, no amounts) and a row per sub-item below it. Without an item: every top-level item ticked in
-- the catalogue.
DROP FUNCTION IF EXISTS kveth.pdong_qtp2(text, integer, text);
CREATE OR REPLACE FUNCTION kveth.pdong_muc(pthu boolean, pma_dv2 text, pnam integer, pmuc text)
RETURNS TABLE (muc varchar, tieu_muc varchar, ma_muc varchar, ten_ct varchar)
LANGUAGE sql STABLE AS $$
    WITH dm AS (SELECT c.ma_hieu, c.ten_hieu, c.ma_hieu1, c.chk
                  FROM kveth.dmmucchi c
                 WHERE NOT pthu AND c.ma_dv2 = pma_dv2 AND c.nam = pnam
                UNION ALL
                SELECT c.ma_hieu, c.ten_hieu, c.ma_hieu1, c.chk
                  FROM kveth.dmmucthu c
                 WHERE pthu AND c.ma_dv2 = pma_dv2 AND c.nam = pnam)
    SELECT i.ma_hieu, s.ma_hieu, coalesce(s.ma_hieu, i.ma_hieu), coalesce(s.ten_hieu, i.ten_hieu)
      FROM dm i
      CROSS JOIN LATERAL (SELECT NULL::varchar AS ma_hieu, NULL::varchar AS ten_hieu
                          UNION ALL
                          SELECT c.ma_hieu, c.ten_hieu FROM dm c WHERE c.ma_hieu1 = i.ma_hieu) s
     WHERE i.ma_hieu1 IS NULL AND (i.ma_hieu = pmuc OR (pmuc IS NULL AND i.chk = 1))
$$;
COMMENT ON FUNCTION kveth.pdong_muc(boolean, text, integer, text) IS
    'Các dòng của một mục chi (pthu: mục thu): dòng tiêu đề và các tiểu mục; không có mục: mọi mục cấp trên cùng đã đánh dấu';

CREATE OR REPLACE FUNCTION kveth.pktra_loai_khoan(ploai text, pkhoan text) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    -- refuse a classification that is not a loại and a khoản of three characters each
    IF ploai IS NULL OR pkhoan IS NULL OR length(ploai) <> 3 OR length(pkhoan) <> 3 THEN
        RAISE EXCEPTION 'Loại khoản %/% không hợp lệ (loại 3 ký tự, khoản 3 ký tự)', coalesce(ploai, ''),
            coalesce(pkhoan, '') USING ERRCODE = 'invalid_parameter_value';
    END IF;
END
$$;
COMMENT ON FUNCTION kveth.pktra_loai_khoan(text, text) IS
    'Báo lỗi khi loại hoặc khoản không đủ 3 ký tự';

CREATE OR REPLACE FUNCTION kveth.ptaodong_qtp2(pbang text, pma_dv2 text, pnam integer, pqui integer,
                                               pma_dv text, pma_bc text, pma_dt text, ploai text, pkhoan text,
                                               pmuc text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    added integer;
    with_dt boolean := kveth.pbang_qt(pbang);
BEGIN
    -- make the part II rows of one classification and item (or every ticked item) that the report lacks
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    PERFORM kveth.pktra_loai_khoan(ploai, pkhoan);
    EXECUTE format('INSERT INTO kveth.%I (ma_dv2, nam, qui, ma_dv, ma_bc, loai_khoan, loai, khoan, muc, '
                   'tieu_muc, ma_muc, ten_ct%s) '
                   'SELECT $1, $2, $3, $4, $5, $6 || $7, $6, $7, d.muc, d.tieu_muc, d.ma_muc, d.ten_ct%s '
                   'FROM kveth.pdong_muc(false, $1, $2, $8) d ON CONFLICT DO NOTHING', pbang,
                   CASE WHEN with_dt THEN ', ma_dt' ELSE '' END, CASE WHEN with_dt THEN ', $9' ELSE '' END)
        USING pma_dv2, pnam, pqui, pma_dv, pma_bc, ploai, pkhoan, pmuc, pma_dt;
    GET DIAGNOSTICS added = ROW_COUNT;
    RETURN added;
END
$$;
COMMENT ON FUNCTION kveth.ptaodong_qtp2(text, text, integer, integer, text, text, text, text, text, text) IS
    'Tạo các dòng còn thiếu của phần II báo cáo pma_bc cho một loại khoản và một mục (không có mục: mọi mục đã đánh dấu); trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pinsertb0qtp2(pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                               pma_bc text, ploai text, pkhoan text, pmuc text)
RETURNS integer LANGUAGE sql AS $$
    SELECT kveth.ptaodong_qtp2('b0qtp2', pma_dv2, pnam, pqui, pma_dv, pma_bc, NULL, ploai, pkhoan, pmuc)
$$;
COMMENT ON FUNCTION kveth.pinsertb0qtp2(text, integer, integer, text, text, text, text, text) IS
    'Tạo các dòng còn thiếu của phần II báo cáo pma_bc cho một loại khoản và một mục; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pinsertb014qtp2(pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                                 pma_dt text, ploai text, pkhoan text, pmuc text, pma_bc text)
RETURNS integer LANGUAGE sql AS $$
    SELECT kveth.ptaodong_qtp2('b014qtp2', pma_dv2, pnam, pqui, pma_dv, pma_bc, pma_dt, ploai, pkhoan, pmuc)
$$;
COMMENT ON FUNCTION kveth.pinsertb014qtp2(text, integer, integer, text, text, text, text, text, text) IS
    'Tạo các dòng còn thiếu của phần II B01.4/BCQT cho một phí, lệ phí, một loại khoản và một mục; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pinsertb018qtp2(pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                                 pma_dt text, ploai text, pkhoan text, pmuc text, pma_bc text)
RETURNS integer LANGUAGE sql AS $$
    SELECT kveth.ptaodong_qtp2('b018qtp2', pma_dv2, pnam, pqui, pma_dv, pma_bc, pma_dt, ploai, pkhoan, pmuc)
$$;
COMMENT ON FUNCTION kveth.pinsertb018qtp2(text, integer, integer, text, text, text, text, text, text) IS
    'Tạo các dòng còn thiếu của phần II B01.8/BCQT cho một nguồn kinh phí khác, một loại khoản và một mục; trả về số dòng đã tạo';
