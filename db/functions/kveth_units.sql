-- The catalogue of units: a consolidating unit's own subordinates. Listing a unit grants nothing of that
-- unit's data (deposits are addressed to their receiving unit) nor of its national row, which belongs to the
-- consolidating unit that created it here (public.dmdv.ma_dvtao) and otherwise to the system's administrator.

CREATE OR REPLACE FUNCTION kveth.fma_dv_chuan(pma text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    -- compatibility forms folded (full-width letters and digits, no-break spaces), every white space,
    -- control and invisible format character dropped, upper case
    SELECT upper(regexp_replace(normalize(coalesce(pma, ''), NFKC),
                                '[[:space:][:cntrl:]\u0080-\u009f\u00ad\u061c\u180e\u200b-\u200f\u202a-\u202e\u2060-\u2064\u2066-\u206f\ufeff]',
                                '', 'g'))
$$;
COMMENT ON FUNCTION kveth.fma_dv_chuan(text) IS
    'Dạng chuẩn để so mã đơn vị: chữ toàn độ rộng đổi về chữ thường (NFKC), bỏ mọi khoảng trắng, ký tự điều khiển và ký tự ẩn, viết hoa';

CREATE OR REPLACE FUNCTION kveth.ptaodvcapduoi(pma_dv2 text, pactor text, pnam integer, pma_hieu text,
                                               pten_hieu text, pten_rg text DEFAULT NULL,
                                               pma_khoi text DEFAULT NULL, ploai_dv integer DEFAULT NULL,
                                               pma_sdvsdns text DEFAULT NULL, pma_tinh text DEFAULT NULL)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    code constant text := kveth.fma_dv_chuan(pma_hieu);
    given constant text := btrim(coalesce(pma_hieu, ''));
    existing text;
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
    -- Two creations of look-alike codes wait for each other, so that the second sees the first.
    PERFORM pg_advisory_xact_lock(hashtext('public.dmdv|' || code));
    -- Codes already stored stay as the units' programs send them: each is compared in its normal form.
    SELECT d.ma_dv2 INTO existing
      FROM public.dmdv d
     WHERE kveth.fma_dv_chuan(d.ma_dv2) = code
     ORDER BY d.ma_dv2 = given DESC, d.ma_dv2
     LIMIT 1;
    IF existing = given THEN
        RAISE EXCEPTION 'Mã đơn vị % đã có trong danh mục đơn vị toàn quốc', given
            USING ERRCODE = 'unique_violation';
    ELSIF existing IS NOT NULL THEN
        RAISE EXCEPTION 'Mã đơn vị đã có trong danh mục đơn vị toàn quốc dưới dạng %: hai mã chỉ khác nhau ở chữ hoa, chữ thường, khoảng trắng hoặc độ rộng chữ', existing
            USING ERRCODE = 'unique_violation';
    END IF;
    -- the superior body of the new unit is the unit that creates it, and the row is that unit's to keep
    INSERT INTO public.dmdv (ma_dv2, ma_sdvsdns, ma_tinh, ten_cq1, ten_cq2, ma_dvtao, ma_cq1)
    SELECT code, nullif(btrim(pma_sdvsdns), ''), nullif(btrim(pma_tinh), ''), p.ten_cq2, btrim(pten_hieu),
           pma_dv2, pma_dv2
      FROM public.dmdv p WHERE p.ma_dv2 = pma_dv2
    ON CONFLICT (ma_dv2) DO NOTHING;
    IF NOT FOUND THEN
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
    'Người quản trị pactor của đơn vị pma_dv2 tạo đơn vị cấp dưới mới: dòng của mã pma_hieu (ở dạng chuẩn, chưa có kể cả khi chỉ khác chữ hoa, chữ thường, khoảng trắng hay độ rộng chữ) trong danh mục đơn vị toàn quốc, do pma_dv2 tạo và có cơ quan cấp trên là pma_dv2, và dòng trong danh mục đơn vị của pma_dv2 năm pnam; trả về 1';
