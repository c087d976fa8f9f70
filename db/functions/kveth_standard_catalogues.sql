-- The standard catalogue rows of a unit's working year.

CREATE OR REPLACE FUNCTION kveth.pcheckchuan(pma_dv2 text, pnam integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    added integer;
    total integer := 0;
BEGIN
    -- add to the unit's catalogues of year pnam the standard rows they lack; rows the unit has are kept
    IF pma_dv2 IS NULL OR btrim(pma_dv2) = '' THEN
        RAISE EXCEPTION 'Chưa có mã đơn vị' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF pnam IS NULL OR pnam NOT BETWEEN 1900 AND 2999 THEN
        RAISE EXCEPTION 'Năm % không hợp lệ', coalesce(pnam::text, '(trống)')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    -- A year exists when the unit's expense items hold it; the check never makes one.
    IF NOT EXISTS (SELECT 1 FROM kveth.dmmucchi m WHERE m.ma_dv2 = pma_dv2 AND m.nam = pnam) THEN
        RETURN 0;
    END IF;

    INSERT INTO kveth.dmmucchi (ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chitiet)
    SELECT pma_dv2, pnam, c.ma_hieu, c.ten_hieu, c.ma_hieu1, c.chitiet FROM kveth.dmmucchi_chuan c
    ON CONFLICT DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    total := total + added;

    INSERT INTO kveth.dmmucthu (ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chitiet)
    SELECT pma_dv2, pnam, c.ma_hieu, c.ten_hieu, c.ma_hieu1, c.chitiet FROM kveth.dmmucthu_chuan c
    ON CONFLICT DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    total := total + added;

    INSERT INTO kveth.dmtk (ma_dv2, nam, ma_hieu, ten_hieu, loai_tk, tk_du_ncl, trong_bang, bac_tk)
    SELECT pma_dv2, pnam, c.ma_hieu, c.ten_hieu, c.loai_tk, c.tk_du_ncl, c.trong_bang, c.bac_tk
      FROM kveth.dmtk_chuan c
    ON CONFLICT DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    total := total + added;

    INSERT INTO kveth.dmlk (ma_dv2, nam, ma_hieu, ten_hieu, ma_me)
    SELECT pma_dv2, pnam, c.ma_hieu, c.ten_hieu, c.ma_me FROM kveth.dmlk_chuan c
    ON CONFLICT DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    total := total + added;

    INSERT INTO kveth.dmnkp (ma_dv2, nam, ma_hieu, ten_hieu, chitiet)
    SELECT pma_dv2, pnam, c.ma_hieu, c.ten_hieu, c.chitiet FROM kveth.dmnkp_chuan c
    ON CONFLICT DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    RETURN total + added;
END
$$;

COMMENT ON FUNCTION kveth.pcheckchuan(text, integer) IS
    'Thêm vào các danh mục năm pnam của đơn vị pma_dv2 (mục chi, mục thu, tài khoản, loại khoản, nguồn kinh phí) '
    'các dòng của danh mục chuẩn mà đơn vị chưa có; dòng đơn vị đã có được giữ nguyên. Không tạo năm mới: '
    'năm chưa có mục chi thì không thêm gì. Gọi lại không thêm gì. Trả về số dòng đã thêm.';
