-- Working years of a consolidating unit.

CREATE OR REPLACE FUNCTION kveth.psysvarchuan(pma_dv2 text, pnam integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    added integer;
BEGIN
    -- give the unit's year pnam the default system variables it lacks; a value the unit has is kept
    -- A year exists when the unit's expense items hold it; none is made here.
    IF NOT EXISTS (SELECT 1 FROM kveth.dmmucchi m WHERE m.ma_dv2 = pma_dv2 AND m.nam = pnam) THEN
        RETURN 0;
    END IF;
    INSERT INTO kveth.sysvar (ma_dv2, nam, varname, vartype, varvalue)
    SELECT pma_dv2, pnam, c.varname, c.vartype, c.varvalue FROM kveth.sysvar_chuan c
    ON CONFLICT DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    RETURN added;
END
$$;

COMMENT ON FUNCTION kveth.psysvarchuan(text, integer) IS
    'Thêm vào tham số hệ thống năm pnam của đơn vị pma_dv2 các tham số mặc định (kveth.sysvar_chuan) mà năm đó '
    'chưa có; giá trị đơn vị đã đặt được giữ nguyên. Năm chưa có mục chi thì không thêm gì. Trả về số dòng đã thêm.';

CREATE OR REPLACE FUNCTION kveth.pnammoi(pma_dv2 text, pnam integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    -- What a unit keeps per year; sysvar too, so that the signatories carry over.
    per_year_tables constant text[] := ARRAY['dmdv', 'dmkhoi', 'dmtk', 'dmlk', 'dmnkp', 'dmnv', 'dmhdsn',
                                             'dmmucchi', 'dmmucthu', 'dmplp', 'dmnkpk', 'kbnkp', 'sysvar'];
    source_year integer;
    tbl text;
    cols text;
    added integer;
    total integer := 0;
BEGIN
    -- create the unit's working year pnam as a copy of the catalogues of its nearest existing year
    IF pma_dv2 IS NULL OR btrim(pma_dv2) = '' THEN
        RAISE EXCEPTION 'Chưa có mã đơn vị' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF pnam IS NULL OR pnam NOT BETWEEN 1900 AND 2999 THEN
        RAISE EXCEPTION 'Năm % không hợp lệ', coalesce(pnam::text, '(trống)')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM public.dmdv d WHERE d.ma_dv2 = pma_dv2) THEN
        RAISE EXCEPTION 'Đơn vị % không có', pma_dv2 USING ERRCODE = 'invalid_parameter_value';
    END IF;

    -- A year exists when the unit's expense items hold it, as the start-up lists the years. The newest
    -- earlier year is the natural source; a year created before all others takes the oldest later one.
    source_year := coalesce(
        (SELECT max(m.nam) FROM kveth.dmmucchi m WHERE m.ma_dv2 = pma_dv2 AND m.nam < pnam),
        (SELECT min(m.nam) FROM kveth.dmmucchi m WHERE m.ma_dv2 = pma_dv2 AND m.nam > pnam));
    IF source_year IS NULL THEN
        -- A unit's first year starts from the standard expense items, so that the year exists, the standard
        -- revenue items and the default system variables.
        INSERT INTO kveth.dmmucchi (ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chitiet)
        SELECT pma_dv2, pnam, c.ma_hieu, c.ten_hieu, c.ma_hieu1, c.chitiet FROM kveth.dmmucchi_chuan c
        ON CONFLICT DO NOTHING;
        GET DIAGNOSTICS total = ROW_COUNT;
        INSERT INTO kveth.dmmucthu (ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chitiet)
        SELECT pma_dv2, pnam, c.ma_hieu, c.ten_hieu, c.ma_hieu1, c.chitiet FROM kveth.dmmucthu_chuan c
        ON CONFLICT DO NOTHING;
        GET DIAGNOSTICS added = ROW_COUNT;
        RETURN total + added + kveth.psysvarchuan(pma_dv2, pnam);
    END IF;

    -- A catalogue that already has rows in pnam is left alone: nothing the user changed or removed there
    -- comes back, and a repeated call adds nothing.
    FOREACH tbl IN ARRAY per_year_tables LOOP
        SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO cols
          FROM pg_attribute a
         WHERE a.attrelid = ('kveth.' || tbl)::regclass AND a.attnum > 0 AND NOT a.attisdropped
           AND a.attname NOT IN ('ma_dv2', 'nam', 'id');  -- a row id comes new from the sequence
        EXECUTE format('INSERT INTO kveth.%1$I (ma_dv2, nam, %2$s)
                        SELECT s.ma_dv2, $2, %2$s FROM kveth.%1$I s
                         WHERE s.ma_dv2 = $1 AND s.nam = $3
                           AND NOT EXISTS (SELECT 1 FROM kveth.%1$I t WHERE t.ma_dv2 = $1 AND t.nam = $2)
                        ON CONFLICT DO NOTHING', tbl, cols)
            USING pma_dv2, pnam, source_year;
        GET DIAGNOSTICS added = ROW_COUNT;
        total := total + added;
    END LOOP;
    RETURN total;
END
$$;

COMMENT ON FUNCTION kveth.pnammoi(text, integer) IS
    'Tạo năm làm việc pnam cho đơn vị pma_dv2: chép các danh mục theo năm (và tham số hệ thống) từ năm gần nhất '
    'trước đó của đơn vị, nếu không có thì từ năm sớm nhất sau đó; đơn vị chưa có năm nào nhận mục chi, mục thu '
    'chuẩn và tham số hệ thống mặc định. '
    'Danh mục đã có dòng trong năm pnam được giữ nguyên. Gọi lại không thêm gì. Trả về số dòng đã thêm.';
