-- The settlement reports of subordinate units beside the B01.x ones: B01/BCQT, F01-01/BCQT, B06/BHXH (parts
-- I and II, B06.1 part I, B06.2), B06.1/BHXH part II and B07/BCQT parts I and II; making and deleting their
-- rows. A creation adds only what is missing (the tables' unique keys decide), so a repeated call adds nothing;
-- a deletion touches only the unit's rows of the period (and report code, where the table has one).
-- The lines keyed in: reading them takes a right.
-- @stored-lines kveth.b06bh kveth.b061bh2 kveth.b071qt kveth.b072qt

CREATE OR REPLACE FUNCTION kveth.pxoa_ky(pbang text, pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                         pma_bc text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    removed integer;
BEGIN
    -- delete the unit's rows of the period (of report pma_bc in b06bh, which keeps several reports); any other
    -- table is refused: the name goes into the statement text
    IF pbang NOT IN ('b01qt', 'f0101qt', 'b06bh', 'b061bh2', 'b071qt', 'b072qt') THEN
        RAISE EXCEPTION 'Bảng % không phải bảng báo cáo quyết toán', pbang USING ERRCODE = 'invalid_parameter_value';
    END IF;
    EXECUTE format('DELETE FROM kveth.%I b WHERE b.ma_dv2 = $1 AND b.nam = $2 AND b.qui = $3 AND b.ma_dv = $4%s',
                   pbang, CASE WHEN pbang = 'b06bh' THEN ' AND b.ma_bc = $5' ELSE '' END)
        USING pma_dv2, pnam, pqui, pma_dv, pma_bc;
    GET DIAGNOSTICS removed = ROW_COUNT;
    RETURN removed;
END
$$;
COMMENT ON FUNCTION kveth.pxoa_ky(text, text, integer, integer, text, text) IS
    'Xóa các dòng của đơn vị trong kỳ ở một bảng báo cáo quyết toán (B01/BCQT, F01-01, B06, B06.1 phần II, B07); ở b06bh chỉ của báo cáo pma_bc; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pdelb01qt(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_ky('b01qt', pma_dv2, pnam, pqui, pma_dv, NULL) $$;
COMMENT ON FUNCTION kveth.pdelb01qt(text, integer, integer, text) IS
    'Xóa B01/BCQT của đơn vị trong kỳ; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pinsertf0101qt(pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                                ploai_kp text, ploai text, pkhoan text, pmuc text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    added integer;
BEGIN
    -- make the F01-01 rows of one kind of funding, classification and item (or every ticked item) that lack
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    PERFORM kveth.pktra_loai_khoan(ploai, pkhoan);
    IF ploai_kp IS NULL OR ploai_kp NOT IN ('01', '02') THEN
        RAISE EXCEPTION 'Loại kinh phí % không hợp lệ (01 thường xuyên, 02 không thường xuyên)',
            coalesce(ploai_kp, '(trống)') USING ERRCODE = 'invalid_parameter_value';
    END IF;
    INSERT INTO kveth.f0101qt (ma_dv2, nam, qui, ma_dv, loai_kp, loai, loai_khoan, khoan, muc, tieu_muc, ma_muc,
                               ten_ct)
    SELECT pma_dv2, pnam, pqui, pma_dv, ploai_kp, ploai, ploai || pkhoan, pkhoan, d.muc, d.tieu_muc, d.ma_muc,
           d.ten_ct
      FROM kveth.pdong_muc(false, pma_dv2, pnam, pmuc) d
    ON CONFLICT DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    RETURN added;
END
$$;
COMMENT ON FUNCTION kveth.pinsertf0101qt(text, integer, integer, text, text, text, text, text) IS
    'Tạo các dòng còn thiếu của F01-01/BCQT cho một loại kinh phí, một loại khoản và một mục chi (không có mục: mọi mục đã đánh dấu); trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pdelf0101qt(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_ky('f0101qt', pma_dv2, pnam, pqui, pma_dv, NULL) $$;
COMMENT ON FUNCTION kveth.pdelf0101qt(text, integer, integer, text) IS
    'Xóa F01-01/BCQT của đơn vị trong kỳ, mọi loại kinh phí; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pktra_b06bh(pma_bc text) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    -- refuse a report code that the B06 editors do not keep in b06bh
    IF pma_bc IS NULL OR pma_bc NOT IN ('B06H1', 'B06H2', 'B061BH', 'B062BH') THEN
        RAISE EXCEPTION 'Mã báo cáo % không phải báo cáo B06/BHXH', coalesce(pma_bc, '(trống)')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
END
$$;
COMMENT ON FUNCTION kveth.pktra_b06bh(text) IS
    'Báo lỗi khi mã báo cáo không phải B06H1, B06H2, B061BH hoặc B062BH';

CREATE OR REPLACE FUNCTION kveth.pinsertb06bh(pma_dv2 text, pnam integer, pqui integer, pma_dv text, pma_bc text)
RETURNS integer LANGUAGE plpgsql AS $$
BEGIN
    -- make the template lines of report pma_bc that the unit's report of the period lacks
    PERFORM kveth.pktra_b06bh(pma_bc);
    RETURN kveth.ptaodong_mau('b06bh', pma_dv2, pnam, pqui, pma_dv, pma_bc);
END
$$;
COMMENT ON FUNCTION kveth.pinsertb06bh(text, integer, integer, text, text) IS
    'Tạo các dòng còn thiếu của báo cáo B06 pma_bc (B06H1, B06H2, B061BH, B062BH) của đơn vị trong kỳ từ mẫu dmmaubc_d; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pdelb06bh(pma_dv2 text, pnam integer, pqui integer, pma_dv text, pma_bc text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_ky('b06bh', pma_dv2, pnam, pqui, pma_dv, pma_bc) $$;
COMMENT ON FUNCTION kveth.pdelb06bh(text, integer, integer, text, text) IS
    'Xóa báo cáo B06 pma_bc của đơn vị trong kỳ; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pinsertb061bh2(pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                                pma_bc text, pmuc text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    added integer;
    -- the editor has no item picker: with no item given and none ticked, every top-level item is taken
    every_item boolean := pmuc IS NULL AND NOT EXISTS (
        SELECT FROM kveth.dmmucchi c WHERE c.ma_dv2 = pma_dv2 AND c.nam = pnam AND c.ma_hieu1 IS NULL AND c.chk = 1);
BEGIN
    -- make the part II rows of one expense item (or every ticked item) that the unit's B06.1 of the period lacks
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    INSERT INTO kveth.b061bh2 (ma_dv2, nam, qui, ma_dv, ma_bc, muc, tieu_muc)
    SELECT pma_dv2, pnam, pqui, pma_dv, pma_bc, d.muc, d.tieu_muc
      FROM (SELECT pmuc AS muc WHERE NOT every_item
            UNION ALL
            SELECT c.ma_hieu FROM kveth.dmmucchi c
             WHERE every_item AND c.ma_dv2 = pma_dv2 AND c.nam = pnam AND c.ma_hieu1 IS NULL) m
     CROSS JOIN LATERAL kveth.pdong_muc(false, pma_dv2, pnam, m.muc) d
    ON CONFLICT DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    RETURN added;
END
$$;
COMMENT ON FUNCTION kveth.pinsertb061bh2(text, integer, integer, text, text, text) IS
    'Tạo các dòng còn thiếu của phần II B06.1/BHXH của đơn vị trong kỳ cho một mục chi (không có mục: mọi mục cấp trên cùng đã đánh dấu, hoặc mọi mục cấp trên cùng khi chưa đánh dấu mục nào); trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pdelb061bh2(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_ky('b061bh2', pma_dv2, pnam, pqui, pma_dv, NULL) $$;
COMMENT ON FUNCTION kveth.pdelb061bh2(text, integer, integer, text) IS
    'Xóa phần II B06.1/BHXH của đơn vị trong kỳ; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pinsertb071qt(pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                               ploai text, pkhoan text, pmuc text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    added integer;
BEGIN
    -- make the B07 part I rows of one classification and revenue item (or every ticked item) that lack
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    PERFORM kveth.pktra_loai_khoan(ploai, pkhoan);
    INSERT INTO kveth.b071qt (ma_dv2, nam, qui, ma_dv, loai, loai_khoan, khoan, muc, tieu_muc, ten_ct)
    SELECT pma_dv2, pnam, pqui, pma_dv, ploai, ploai || pkhoan, pkhoan, d.muc, d.tieu_muc, d.ten_ct
      FROM kveth.pdong_muc(true, pma_dv2, pnam, pmuc) d
    ON CONFLICT DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    RETURN added;
END
$$;
COMMENT ON FUNCTION kveth.pinsertb071qt(text, integer, integer, text, text, text, text) IS
    'Tạo các dòng còn thiếu của phần I B07/BCQT cho một loại khoản và một mục thu (không có mục: mọi mục thu đã đánh dấu); trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pdelb071qt(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_ky('b071qt', pma_dv2, pnam, pqui, pma_dv, NULL) $$;
COMMENT ON FUNCTION kveth.pdelb071qt(text, integer, integer, text) IS
    'Xóa phần I B07/BCQT của đơn vị trong kỳ; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pinsertb072qt(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    added integer;
BEGIN
    -- make the B07 part II lines of the template B072QT that the unit's report of the period lacks; a line
    -- is known by its code (ma_muc), so a template line without one has nothing to be kept under
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    IF NOT EXISTS (SELECT 1 FROM kveth.dmmaubc_d m WHERE m.ma_bc = 'B072QT') THEN
        RAISE EXCEPTION 'Chưa có mẫu báo cáo B072QT' USING ERRCODE = 'no_data_found';
    END IF;
    INSERT INTO kveth.b072qt (ma_dv2, nam, qui, ma_dv, ma_muc, ten_ct)
    SELECT pma_dv2, pnam, pqui, pma_dv, m.ma_hieu, m.ten_hieu
      FROM kveth.dmmaubc_d m
     WHERE m.ma_bc = 'B072QT' AND m.ma_hieu IS NOT NULL
    ON CONFLICT DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    RETURN added;
END
$$;
COMMENT ON FUNCTION kveth.pinsertb072qt(text, integer, integer, text) IS
    'Tạo các dòng còn thiếu của phần II B07/BCQT của đơn vị trong kỳ từ mẫu B072QT (ma_muc là mã số, ten_ct là tên dòng); trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pdelb072qt(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_ky('b072qt', pma_dv2, pnam, pqui, pma_dv, NULL) $$;
COMMENT ON FUNCTION kveth.pdelb072qt(text, integer, integer, text) IS
    'Xóa phần II B07/BCQT của đơn vị trong kỳ; trả về số dòng đã xóa';
