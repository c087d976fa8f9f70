-- A funding-source group is a run of "+code;" tokens, so a code holding "+" or ";" would break every group
-- text it enters. New and changed codes are refused; rows already stored are checked when none breaks it,
-- so that an old database still upgrades.
ALTER TABLE kveth.dmnkp
    ADD CONSTRAINT dmnkp_ma_hieu_token CHECK (ma_hieu !~ '[+;]') NOT VALID;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM kveth.dmnkp WHERE ma_hieu ~ '[+;]') THEN
        ALTER TABLE kveth.dmnkp VALIDATE CONSTRAINT dmnkp_ma_hieu_token;
    END IF;
END
$$;

COMMENT ON CONSTRAINT dmnkp_ma_hieu_token ON kveth.dmnkp IS
    'Mã nguồn kinh phí không được chứa dấu + hoặc ; (ký tự phân cách trong khai báo nhóm nguồn)';
