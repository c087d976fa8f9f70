-- Code maps of the units whose reports are received: collecting the codes that need a standard code, and
-- rewriting the imported data with the chosen standard codes. Deposits and map sets belong to the receiving
-- unit (ma_dv2), the sending unit and the year: every function reads and writes only the receiving unit's.
-- The working code is always made again from the unit's original column, so a repeated run maps once.

-- A deposit that names no receiving unit goes to the sender's superior as the national list records it
-- (public.dmdv.ma_cq1), never by anyone's catalogue of units: a unit listing another's subordinate takes
-- none of its deposits and changes nobody's. (plpgsql: the column comes with a later schema script.)
CREATE OR REPLACE FUNCTION expdv.fdv_nhan(pma_dv text) RETURNS text LANGUAGE plpgsql STABLE AS $$
BEGIN
    -- the recorded superior, or '' (a code no unit can have) when there is none
    RETURN coalesce((SELECT nullif(btrim(d.ma_cq1), '') FROM public.dmdv d WHERE d.ma_dv2 = pma_dv), '');
END
$$;
COMMENT ON FUNCTION expdv.fdv_nhan(text) IS
    'Đơn vị nhận báo cáo của đơn vị gửi pma_dv khi báo cáo không ghi đơn vị nhận: cơ quan cấp trên (ma_cq1) của pma_dv trong danh mục đơn vị toàn quốc; chuỗi rỗng khi không có';
COMMENT ON FUNCTION expdv.tg_dv_nhan() IS
    'Trước khi ghi dòng đơn vị gửi không ghi đơn vị nhận: đặt ma_dv2 là cơ quan cấp trên của đơn vị gửi trong danh mục đơn vị toàn quốc';

CREATE OR REPLACE FUNCTION expdv.pchecknottk(pma_dv2 text, pnam integer, pma_dv text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    pending integer;
BEGIN
    -- one map row per account of the unit's trial balance that the working unit's chart lacks
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    PERFORM pg_advisory_xact_lock(hashtext('expdv|' || pma_dv2 || '|' || pma_dv));
    INSERT INTO expdv.tk_map (ma_dv2, ma_dv, nam, ma_hieu_dv, ten_hieu_dv)
    SELECT pma_dv2, pma_dv, pnam, e.tk_dv, max(e.ten_tk)
      FROM expdv.ecdtk e
     WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam AND btrim(e.tk_dv) <> ''
       AND NOT EXISTS (SELECT 1 FROM kveth.dmtk t
                        WHERE t.ma_dv2 = pma_dv2 AND t.nam = pnam AND t.ma_hieu = e.tk_dv)
     GROUP BY e.tk_dv
    ON CONFLICT (ma_dv2, ma_dv, nam, ma_hieu_dv)
    DO UPDATE SET ten_hieu_dv = coalesce(excluded.ten_hieu_dv, expdv.tk_map.ten_hieu_dv);
    -- the codes still in use whose standard code is blank or unknown
    SELECT count(*) INTO pending
      FROM expdv.tk_map m
     WHERE m.ma_dv2 = pma_dv2 AND m.ma_dv = pma_dv AND m.nam = pnam
       AND NOT EXISTS (SELECT 1 FROM kveth.dmtk t
                        WHERE t.ma_dv2 = pma_dv2 AND t.nam = pnam AND t.ma_hieu IN (m.ma_hieu_dv, m.ma_chuan))
       AND EXISTS (SELECT 1 FROM expdv.ecdtk e
                    WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam AND e.tk_dv = m.ma_hieu_dv);
    UPDATE expdv.tk_map m SET rcount = nullif(pending, 0)
     WHERE m.ma_dv2 = pma_dv2 AND m.ma_dv = pma_dv AND m.nam = pnam AND m.rcount IS DISTINCT FROM nullif(pending, 0);
    RETURN pending;
END
$$;
COMMENT ON FUNCTION expdv.pchecknottk(text, integer, text) IS
    'Ghi vào tk_map các tài khoản của đơn vị gửi chưa có trong hệ thống tài khoản của đơn vị tổng hợp; rcount của mọi dòng là số tài khoản còn phải chuyển mã (NULL khi không còn); trả về số đó';

CREATE OR REPLACE FUNCTION expdv.pchecknotlk(pma_dv2 text, pnam integer, pma_dv text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    pending integer;
BEGIN
    -- one map row per classification of the unit's B01/BCQT and F01-01/BCQT that the catalogue lacks
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    PERFORM pg_advisory_xact_lock(hashtext('expdv|' || pma_dv2 || '|' || pma_dv));
    CREATE TEMP TABLE IF NOT EXISTS pg_temp.nhan_ma (ma text) ON COMMIT DROP;
    TRUNCATE pg_temp.nhan_ma;
    INSERT INTO pg_temp.nhan_ma
    SELECT e.loai_khoan_dv FROM expdv.eb01qt e WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam
    UNION
    SELECT f.loai_khoan_dv FROM expdv.ef0101qt f WHERE f.ma_dv2 = pma_dv2 AND f.ma_dv = pma_dv AND f.nam = pnam;
    DELETE FROM pg_temp.nhan_ma WHERE ma IS NULL OR btrim(ma) = '';
    INSERT INTO expdv.lk_map (ma_dv2, ma_dv, nam, ma_hieu_dv)
    SELECT pma_dv2, pma_dv, pnam, c.ma
      FROM pg_temp.nhan_ma c
     WHERE NOT EXISTS (SELECT 1 FROM kveth.dmlk l WHERE l.ma_dv2 = pma_dv2 AND l.nam = pnam AND l.ma_hieu = c.ma)
    ON CONFLICT (ma_dv2, ma_dv, nam, ma_hieu_dv) DO NOTHING;
    SELECT count(*) INTO pending
      FROM expdv.lk_map m JOIN pg_temp.nhan_ma c ON c.ma = m.ma_hieu_dv
     WHERE m.ma_dv2 = pma_dv2 AND m.ma_dv = pma_dv AND m.nam = pnam
       AND NOT EXISTS (SELECT 1 FROM kveth.dmlk l
                        WHERE l.ma_dv2 = pma_dv2 AND l.nam = pnam AND l.ma_hieu IN (m.ma_hieu_dv, m.ma_chuan));
    UPDATE expdv.lk_map m SET rcount = nullif(pending, 0)
     WHERE m.ma_dv2 = pma_dv2 AND m.ma_dv = pma_dv AND m.nam = pnam AND m.rcount IS DISTINCT FROM nullif(pending, 0);
    RETURN pending;
END
$$;
COMMENT ON FUNCTION expdv.pchecknotlk(text, integer, text) IS
    'Ghi vào lk_map các loại khoản của đơn vị gửi chưa có trong danh mục loại khoản; rcount của mọi dòng là số loại khoản còn phải chuyển mã (NULL khi không còn); trả về số đó';

CREATE OR REPLACE FUNCTION expdv.pchecknotmuc(pma_dv2 text, pnam integer, pma_dv text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    pending integer;
BEGIN
    -- one map row per item or sub-item of the unit's F01-01/BCQT that the expense-item catalogue lacks
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    PERFORM pg_advisory_xact_lock(hashtext('expdv|' || pma_dv2 || '|' || pma_dv));
    CREATE TEMP TABLE IF NOT EXISTS pg_temp.nhan_ma (ma text) ON COMMIT DROP;
    TRUNCATE pg_temp.nhan_ma;
    INSERT INTO pg_temp.nhan_ma
    SELECT f.muc_dv FROM expdv.ef0101qt f WHERE f.ma_dv2 = pma_dv2 AND f.ma_dv = pma_dv AND f.nam = pnam
    UNION
    SELECT f.tieu_muc_dv FROM expdv.ef0101qt f WHERE f.ma_dv2 = pma_dv2 AND f.ma_dv = pma_dv AND f.nam = pnam;
    DELETE FROM pg_temp.nhan_ma WHERE ma IS NULL OR btrim(ma) = '';
    INSERT INTO expdv.muc_map (ma_dv2, ma_dv, nam, ma_hieu_dv)
    SELECT pma_dv2, pma_dv, pnam, c.ma
      FROM pg_temp.nhan_ma c
     WHERE NOT EXISTS (SELECT 1 FROM kveth.dmmucchi i
                        WHERE i.ma_dv2 = pma_dv2 AND i.nam = pnam AND i.ma_hieu = c.ma)
    ON CONFLICT (ma_dv2, ma_dv, nam, ma_hieu_dv) DO NOTHING;
    SELECT count(*) INTO pending
      FROM expdv.muc_map m JOIN pg_temp.nhan_ma c ON c.ma = m.ma_hieu_dv
     WHERE m.ma_dv2 = pma_dv2 AND m.ma_dv = pma_dv AND m.nam = pnam
       AND NOT EXISTS (SELECT 1 FROM kveth.dmmucchi i
                        WHERE i.ma_dv2 = pma_dv2 AND i.nam = pnam AND i.ma_hieu IN (m.ma_hieu_dv, m.ma_chuan));
    UPDATE expdv.muc_map m SET rcount = nullif(pending, 0)
     WHERE m.ma_dv2 = pma_dv2 AND m.ma_dv = pma_dv AND m.nam = pnam AND m.rcount IS DISTINCT FROM nullif(pending, 0);
    RETURN pending;
END
$$;
COMMENT ON FUNCTION expdv.pchecknotmuc(text, integer, text) IS
    'Ghi vào muc_map các mục, tiểu mục của đơn vị gửi chưa có trong danh mục mục chi; rcount của mọi dòng là số mã còn phải chuyển (NULL khi không còn); trả về số đó';

CREATE OR REPLACE FUNCTION expdv.pchuantk(pma_dv2 text, pma_dv text, pnam integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    changed integer;
BEGIN
    -- working account: the chosen standard account, NULL while the unit's own stands (readers take
    -- coalesce(tk, tk_dv)); only rows whose working account changes are written, so an unmapped trial
    -- balance is not rewritten at all
    PERFORM pg_advisory_xact_lock(hashtext('expdv|' || pma_dv2 || '|' || pma_dv));
    -- most units spell every account as the chart does: with no map set, one pass clears what an
    -- earlier map left
    IF NOT EXISTS (SELECT 1 FROM expdv.tk_map m WHERE m.ma_dv2 = pma_dv2 AND m.ma_dv = pma_dv AND m.nam = pnam) THEN
        UPDATE expdv.ecdtk e SET tk = NULL
         WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam AND e.tk IS NOT NULL;
        GET DIAGNOSTICS changed = ROW_COUNT;
        RETURN changed;
    END IF;
    UPDATE expdv.ecdtk e
       SET tk = w.tk
      FROM (SELECT x.tk_dv, nullif(btrim(m.ma_chuan), '') AS tk
              FROM (SELECT DISTINCT tk_dv FROM expdv.ecdtk
                     WHERE ma_dv2 = pma_dv2 AND ma_dv = pma_dv AND nam = pnam) x
              LEFT JOIN expdv.tk_map m
                ON m.ma_dv2 = pma_dv2 AND m.ma_dv = pma_dv AND m.nam = pnam AND m.ma_hieu_dv = x.tk_dv) w
     WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam AND e.tk_dv = w.tk_dv
       AND e.tk IS DISTINCT FROM w.tk;
    GET DIAGNOSTICS changed = ROW_COUNT;
    RETURN changed;
END
$$;
COMMENT ON FUNCTION expdv.pchuantk(text, text, integer) IS
    'Đặt tài khoản chuẩn (tk) của bảng cân đối tài khoản đơn vị pma_dv gửi cho đơn vị pma_dv2 theo tk_map của pma_dv2, luôn từ tài khoản gốc tk_dv (NULL: dùng tài khoản của đơn vị); trả về số dòng đã đổi';

CREATE OR REPLACE FUNCTION expdv.pchuanlk(pma_dv2 text, pma_dv text, pnam integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    first_count integer;
    second_count integer;
BEGIN
    -- working classification := the chosen standard one, else the unit's own, on B01/BCQT and F01-01/BCQT
    PERFORM pg_advisory_xact_lock(hashtext('expdv|' || pma_dv2 || '|' || pma_dv));
    -- rows already holding their working code are not rewritten
    UPDATE expdv.eb01qt e
       SET loai_khoan = w.ma
      FROM (SELECT x.ma_dv_goc, coalesce(nullif(btrim(m.ma_chuan), ''), x.ma_dv_goc) AS ma
              FROM (SELECT DISTINCT loai_khoan_dv AS ma_dv_goc FROM expdv.eb01qt
                     WHERE ma_dv2 = pma_dv2 AND ma_dv = pma_dv AND nam = pnam) x
              LEFT JOIN expdv.lk_map m
                ON m.ma_dv2 = pma_dv2 AND m.ma_dv = pma_dv AND m.nam = pnam AND m.ma_hieu_dv = x.ma_dv_goc) w
     WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam
       AND e.loai_khoan_dv IS NOT DISTINCT FROM w.ma_dv_goc AND e.loai_khoan IS DISTINCT FROM w.ma;
    GET DIAGNOSTICS first_count = ROW_COUNT;
    UPDATE expdv.ef0101qt f
       SET loai_khoan = w.ma
      FROM (SELECT x.ma_dv_goc, coalesce(nullif(btrim(m.ma_chuan), ''), x.ma_dv_goc) AS ma
              FROM (SELECT DISTINCT loai_khoan_dv AS ma_dv_goc FROM expdv.ef0101qt
                     WHERE ma_dv2 = pma_dv2 AND ma_dv = pma_dv AND nam = pnam) x
              LEFT JOIN expdv.lk_map m
                ON m.ma_dv2 = pma_dv2 AND m.ma_dv = pma_dv AND m.nam = pnam AND m.ma_hieu_dv = x.ma_dv_goc) w
     WHERE f.ma_dv2 = pma_dv2 AND f.ma_dv = pma_dv AND f.nam = pnam
       AND f.loai_khoan_dv IS NOT DISTINCT FROM w.ma_dv_goc AND f.loai_khoan IS DISTINCT FROM w.ma;
    GET DIAGNOSTICS second_count = ROW_COUNT;
    RETURN first_count + second_count;
END
$$;
COMMENT ON FUNCTION expdv.pchuanlk(text, text, integer) IS
    'Đặt loại khoản chuẩn của B01/BCQT và F01-01/BCQT đơn vị pma_dv gửi cho đơn vị pma_dv2 theo lk_map của pma_dv2, luôn từ mã gốc loai_khoan_dv; trả về số dòng đã đổi';

CREATE OR REPLACE FUNCTION expdv.pchuanmuc(pma_dv2 text, pma_dv text, pnam integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    changed integer;
BEGIN
    -- working item and sub-item := the chosen standard ones, else the unit's own
    PERFORM pg_advisory_xact_lock(hashtext('expdv|' || pma_dv2 || '|' || pma_dv));
    UPDATE expdv.ef0101qt f
       SET muc = coalesce((SELECT nullif(btrim(m.ma_chuan), '') FROM expdv.muc_map m
                            WHERE m.ma_dv2 = pma_dv2 AND m.ma_dv = pma_dv AND m.nam = pnam
                              AND m.ma_hieu_dv = f.muc_dv), f.muc_dv),
           tieu_muc = coalesce((SELECT nullif(btrim(m.ma_chuan), '') FROM expdv.muc_map m
                                 WHERE m.ma_dv2 = pma_dv2 AND m.ma_dv = pma_dv AND m.nam = pnam
                                   AND m.ma_hieu_dv = f.tieu_muc_dv), f.tieu_muc_dv)
     WHERE f.ma_dv2 = pma_dv2 AND f.ma_dv = pma_dv AND f.nam = pnam;
    GET DIAGNOSTICS changed = ROW_COUNT;
    RETURN changed;
END
$$;
COMMENT ON FUNCTION expdv.pchuanmuc(text, text, integer) IS
    'Đặt mục, tiểu mục chuẩn của F01-01/BCQT đơn vị pma_dv gửi cho đơn vị pma_dv2 theo muc_map của pma_dv2, luôn từ mã gốc muc_dv, tieu_muc_dv; trả về số dòng';
