-- A subordinate unit's deposit belongs to the consolidating unit it is sent to (ma_dv2): every import table
-- and map set carries that receiving unit, and only its sessions read, check or change the rows. Rows
-- deposited before go to the one unit whose catalogue of units lists the sender; where not exactly one unit
-- does, they are addressed to no unit ('', a code no unit can have) and no session reads them until they are
-- given to their unit by hand (UPDATE … SET ma_dv2 = '<unit>' WHERE ma_dv2 = '' AND ma_dv = '<sender>').

-- The one consolidating unit whose catalogue lists the sender, any year; '' when none or several do.
CREATE FUNCTION expdv.fdv_nhan(pma_dv text) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN count(DISTINCT d.ma_dv2) = 1 THEN min(d.ma_dv2) ELSE '' END
      FROM kveth.dmdv d WHERE d.ma_hieu = pma_dv
$$;
COMMENT ON FUNCTION expdv.fdv_nhan(text) IS
    'Đơn vị tổng hợp duy nhất có đơn vị gửi pma_dv trong danh mục đơn vị (mọi năm); chuỗi rỗng khi không có hoặc có nhiều đơn vị';

-- Units' programs that deposit without naming the receiving unit keep working where the sender has one
-- consolidating unit.
CREATE FUNCTION expdv.tg_dv_nhan() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    -- address a deposit that names no receiving unit
    IF coalesce(NEW.ma_dv2, '') = '' THEN
        NEW.ma_dv2 := expdv.fdv_nhan(NEW.ma_dv);
    END IF;
    RETURN NEW;
END
$$;
COMMENT ON FUNCTION expdv.tg_dv_nhan() IS
    'Trước khi ghi dòng đơn vị gửi không ghi đơn vị nhận: đặt ma_dv2 là đơn vị tổng hợp duy nhất có đơn vị gửi trong danh mục';

DO $$
DECLARE
    t text;
    idx record;
BEGIN
    -- the receiving unit on every import table, in front of the sender in its index
    FOREACH t IN ARRAY ARRAY['ecdtk', 'eb01tc', 'eb02tc', 'eb03atc', 'eb03btc', 'eb04tc', 'eb04atc', 'eb05tc',
                             'eb01qt', 'ef0101qt'] LOOP
        EXECUTE format('ALTER TABLE expdv.%I ADD COLUMN ma_dv2 varchar(30)', t);
        EXECUTE format('UPDATE expdv.%I SET ma_dv2 = expdv.fdv_nhan(ma_dv)', t);
        EXECUTE format('ALTER TABLE expdv.%I ALTER COLUMN ma_dv2 SET NOT NULL', t);
        EXECUTE format('COMMENT ON COLUMN expdv.%I.ma_dv2 IS %L', t,
                       'Đơn vị tổng hợp nhận báo cáo; chỉ đơn vị này đọc và nhận được (chuỗi rỗng: chưa gửi cho đơn vị nào)');
        FOR idx IN SELECT i.indexrelid::regclass AS name FROM pg_index i
                    WHERE i.indrelid = format('expdv.%I', t)::regclass AND NOT i.indisunique LOOP
            EXECUTE format('DROP INDEX %s', idx.name);
        END LOOP;
        EXECUTE format('CREATE INDEX %I ON expdv.%I (ma_dv2, ma_dv, nam)', t || '_unit', t);
        EXECUTE format('CREATE TRIGGER dv_nhan BEFORE INSERT ON expdv.%I '
                       'FOR EACH ROW EXECUTE FUNCTION expdv.tg_dv_nhan()', t);
    END LOOP;
    -- map sets: one per receiving unit, sender and year
    FOREACH t IN ARRAY ARRAY['lk_map', 'tk_map', 'muc_map'] LOOP
        EXECUTE format('ALTER TABLE expdv.%I ADD COLUMN ma_dv2 varchar(30)', t);
        EXECUTE format('UPDATE expdv.%I SET ma_dv2 = expdv.fdv_nhan(ma_dv)', t);
        EXECUTE format('ALTER TABLE expdv.%I ALTER COLUMN ma_dv2 SET NOT NULL', t);
        EXECUTE format('ALTER TABLE expdv.%I DROP CONSTRAINT %I', t, t || '_pkey');
        EXECUTE format('ALTER TABLE expdv.%I ADD PRIMARY KEY (ma_dv2, ma_dv, nam, ma_hieu_dv)', t);
        EXECUTE format('COMMENT ON COLUMN expdv.%I.ma_dv2 IS %L', t,
                       'Đơn vị tổng hợp của bộ chuyển mã; chỉ đơn vị này đọc và sửa được (chuỗi rỗng: không thuộc đơn vị nào)');
    END LOOP;
END
$$;
COMMENT ON TABLE expdv.lk_map IS 'Chuyển mã loại khoản của đơn vị gửi sang loại khoản chuẩn, theo đơn vị tổng hợp nhận';
COMMENT ON TABLE expdv.tk_map IS 'Chuyển số hiệu tài khoản của đơn vị gửi sang tài khoản chuẩn, theo đơn vị tổng hợp nhận';
COMMENT ON TABLE expdv.muc_map IS 'Chuyển mã mục, tiểu mục của đơn vị gửi sang mục chuẩn, theo đơn vị tổng hợp nhận';

-- A unit code is never empty, so '' above names no unit.
ALTER TABLE public.dmdv ADD CONSTRAINT dmdv_ma_dv2_not_blank CHECK (btrim(ma_dv2) <> '') NOT VALID;

-- The functions that read deposits take the receiving unit now; the old ones read any unit's deposit.
DROP FUNCTION IF EXISTS expdv.pchuantk(text, integer);
DROP FUNCTION IF EXISTS expdv.pchuanlk(text, integer);
DROP FUNCTION IF EXISTS expdv.pchuanmuc(text, integer);
DROP FUNCTION IF EXISTS expdv.fnhan_b0tc(text, text, integer);
