-- The catalogue of units: a consolidating unit's own subordinates. Listing a unit grants nothing of that
-- unit's data (deposits are addressed to their receiving unit); a unit's national row belongs to the one
-- consolidating unit that created or alone lists it.

CREATE OR REPLACE FUNCTION kveth.ptaodvcapduoi(pma_dv2 text, pactor text, pnam integer, pma_hieu text,
                                               pten_hieu text, pten_rg text DEFAULT NULL,
                                               pma_khoi text DEFAULT NULL, ploai_dv integer DEFAULT NULL,
                                               pma_sdvsdns text DEFAULT NULL, pma_tinh text DEFAULT NULL)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    code constant text := btrim(coalesce(pma_hieu, ''));
    added integer;
BEGIN
    -- a new subordinate: its row in the national list and its listing under the unit for the year
    PERFORM kveth.puser_requireadmin(pma_dv2, pactor);
    IF code = '' THEN
        RAISE EXCEPTION 'Chưa vào mã đơn vị cấp dưới' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF btrim(coalesce(pten_hieu, '')) = '' THEN
        RAISE EXCEPTION 'Chưa vào tên đơn vị cấp dưới' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF pnam IS NULL OR pnam NOT BETWEEN 1900 AND 2999 THEN
        RAISE EXCEPTION 'Năm % không hợp lệ', coalesce(pnam::text, '(trống)')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    -- the superior body of the new unit is the unit that creates it
    INSERT INTO public.dmdv (ma_dv2, ma_sdvsdns, ma_tinh, ten_cq1, ten_cq2)
    SELECT code, nullif(btrim(pma_sdvsdns), ''), nullif(btrim(pma_tinh), ''), p.ten_cq2, btrim(pten_hieu)
      FROM public.dmdv p WHERE p.ma_dv2 = pma_dv2
    ON CONFLICT (ma_dv2) DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    IF added = 0 THEN
        RAISE EXCEPTION 'Mã đơn vị % đã có trong danh mục đơn vị toàn quốc', code
            USING ERRCODE = 'unique_violation';
    END IF;
    INSERT INTO kveth.dmdv (ma_dv2, nam, ma_hieu, ten_hieu, ten_rg, ma_khoi, loai_dv)
    VALUES (pma_dv2, pnam, code, btrim(pten_hieu), nullif(btrim(pten_rg), ''), nullif(btrim(pma_khoi), ''),
            ploai_dv);
    RETURN 1;
END
$$;
COMMENT ON FUNCTION kveth.ptaodvcapduoi(text, text, integer, text, text, text, text, integer, text, text) IS
    'Người quản trị pactor của đơn vị pma_dv2 tạo đơn vị cấp dưới mới: dòng của mã pma_hieu (chưa có) trong danh mục đơn vị toàn quốc, cơ quan cấp trên là pma_dv2, và dòng trong danh mục đơn vị của pma_dv2 năm pnam; trả về 1';
