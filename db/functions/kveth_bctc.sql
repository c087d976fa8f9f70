-- Financial statements and trial balances of subordinate units: making and deleting their lines.
-- The stored statement lines of the units and their trial balances: reading them takes a right.
-- @stored-lines kveth.b0tc kveth.cdtk

CREATE OR REPLACE FUNCTION kveth.pktra_dmdv(pma_dv2 text, pnam integer, pma_dv text) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    -- refuse a subordinate unit that the working unit's catalogue of that year does not hold
    IF NOT EXISTS (SELECT 1 FROM kveth.dmdv d
                    WHERE d.ma_dv2 = pma_dv2 AND d.nam = pnam AND d.ma_hieu = pma_dv) THEN
        RAISE EXCEPTION 'Đơn vị % không có trong danh mục đơn vị năm %', coalesce(pma_dv, '(trống)'),
            coalesce(pnam::text, '(trống)') USING ERRCODE = 'invalid_parameter_value';
    END IF;
END
$$;
COMMENT ON FUNCTION kveth.pktra_dmdv(text, integer, text) IS
    'Báo lỗi khi đơn vị cấp dưới không có trong danh mục đơn vị của đơn vị tổng hợp năm đó';

CREATE OR REPLACE FUNCTION kveth.pktra_qui(pqui integer) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    -- refuse a quarter outside 0 (the whole year) to 4
    IF pqui IS NULL OR pqui NOT BETWEEN 0 AND 4 THEN
        RAISE EXCEPTION 'Quý % không hợp lệ (0 là cả năm, 1 đến 4)', coalesce(pqui::text, '(trống)')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
END
$$;
COMMENT ON FUNCTION kveth.pktra_qui(integer) IS 'Báo lỗi khi quý không nằm trong 0 đến 4';

CREATE OR REPLACE FUNCTION kveth.ptaodong_b0tc(pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                               pma_bc text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    added integer;
BEGIN
    -- make the template lines of report pma_bc that the unit's statement of that year and quarter lacks
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    IF NOT EXISTS (SELECT 1 FROM kveth.dmmaubctc m WHERE m.ma_bc = pma_bc) THEN
        RAISE EXCEPTION 'Chưa có mẫu báo cáo %', pma_bc USING ERRCODE = 'no_data_found';
    END IF;
    -- b0tc is not unique on the row key (the notes repeat a line per customer): two sessions creating the
    -- same statement wait for each other here, and the second then finds the lines of the first.
    PERFORM pg_advisory_xact_lock(hashtext(concat_ws('|', 'b0tc', pma_dv2, pnam, pqui, pma_dv, pma_bc)));
    INSERT INTO kveth.b0tc (ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc,
                            cot_tc, ma_hieux, ma_ct0, thuyet_minh, kieuin)
    SELECT pma_dv2, pnam, pqui, pma_dv, m.ma_bc, m.ma_ct, m.stt, m.ten_hieu, m.ma_hieu, m.chitiet, m.congthuc,
           m.cot_tc, m.ma_hieux, m.ma_ct0, m.thuyet_minh, m.kieuin
      FROM kveth.dmmaubctc m
     WHERE m.ma_bc = pma_bc
       AND NOT EXISTS (SELECT 1 FROM kveth.b0tc b
                        WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = pqui AND b.ma_dv = pma_dv
                          AND b.ma_bc = m.ma_bc AND b.ma_ct = m.ma_ct);
    GET DIAGNOSTICS added = ROW_COUNT;
    RETURN added;
END
$$;
COMMENT ON FUNCTION kveth.ptaodong_b0tc(text, integer, integer, text, text) IS
    'Tạo các dòng còn thiếu của báo cáo tài chính pma_bc của đơn vị từ mẫu dmmaubctc; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pxoa_b0tc(pma_dv2 text, pnam integer, pqui integer, pma_dv text,
                                           pma_bc text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    removed integer;
BEGIN
    -- delete the unit's lines of report pma_bc for the year: one quarter, or every quarter when pqui is null
    DELETE FROM kveth.b0tc b
     WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.ma_dv = pma_dv AND b.ma_bc = pma_bc
       AND (pqui IS NULL OR b.qui = pqui);
    GET DIAGNOSTICS removed = ROW_COUNT;
    RETURN removed;
END
$$;
COMMENT ON FUNCTION kveth.pxoa_b0tc(text, integer, integer, text, text) IS
    'Xóa các dòng báo cáo tài chính pma_bc của đơn vị trong năm (một quý, hoặc mọi quý khi pqui trống); trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pinsertb01tc(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B01TC') $$;
COMMENT ON FUNCTION kveth.pinsertb01tc(text, integer, integer, text) IS
    'Tạo các dòng còn thiếu của B01/BCTC của đơn vị; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pinsertb02tc(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B02TC') $$;
COMMENT ON FUNCTION kveth.pinsertb02tc(text, integer, integer, text) IS
    'Tạo các dòng còn thiếu của B02/BCTC của đơn vị trong quý; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pinsertb03tc(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.ptaodong_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B03TC') $$;
COMMENT ON FUNCTION kveth.pinsertb03tc(text, integer, integer, text) IS
    'Tạo các dòng còn thiếu của B03a/BCTC của đơn vị trong quý; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pdelb0tc(pma_dv2 text, pnam integer, pma_dv text, pma_bc text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_b0tc(pma_dv2, pnam, NULL, pma_dv, pma_bc) $$;
COMMENT ON FUNCTION kveth.pdelb0tc(text, integer, text, text) IS
    'Xóa báo cáo tài chính pma_bc của đơn vị trong năm, mọi quý; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pdelb02tc(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B02TC') $$;
COMMENT ON FUNCTION kveth.pdelb02tc(text, integer, integer, text) IS
    'Xóa B02/BCTC của đơn vị trong một quý; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pdelb03tc(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE sql AS $$ SELECT kveth.pxoa_b0tc(pma_dv2, pnam, pqui, pma_dv, 'B03TC') $$;
COMMENT ON FUNCTION kveth.pdelb03tc(text, integer, integer, text) IS
    'Xóa B03a/BCTC của đơn vị trong một quý; trả về số dòng đã xóa';

CREATE OR REPLACE FUNCTION kveth.pinsertcdtk(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    added integer;
BEGIN
    -- one trial-balance row per detail account of the unit's chart that the period lacks, amounts empty
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    INSERT INTO kveth.cdtk (ma_dv2, nam, qui, ma_dv, tk)
    SELECT pma_dv2, pnam, pqui, pma_dv, t.ma_hieu
      FROM kveth.dmtk t
     WHERE t.ma_dv2 = pma_dv2 AND t.nam = pnam AND t.loai_tk = 'C'
    ON CONFLICT DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    RETURN added;
END
$$;
COMMENT ON FUNCTION kveth.pinsertcdtk(text, integer, integer, text) IS
    'Tạo các dòng còn thiếu của bảng cân đối tài khoản của đơn vị trong quý, một dòng mỗi tài khoản chi tiết; trả về số dòng đã tạo';

CREATE OR REPLACE FUNCTION kveth.pdelcdtk(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    removed integer;
BEGIN
    -- delete the unit's trial balance of that year and quarter
    DELETE FROM kveth.cdtk c
     WHERE c.ma_dv2 = pma_dv2 AND c.nam = pnam AND c.qui = pqui AND c.ma_dv = pma_dv;
    GET DIAGNOSTICS removed = ROW_COUNT;
    RETURN removed;
END
$$;
COMMENT ON FUNCTION kveth.pdelcdtk(text, integer, integer, text) IS
    'Xóa bảng cân đối tài khoản của đơn vị trong một quý; trả về số dòng đã xóa';
