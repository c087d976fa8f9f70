-- Trial-balance accounts carry detail codes of up to 14 characters (level 12); the closing balance a unit
-- states itself is kept beside the opening balance and the movements, so that the check can compare them.
ALTER TABLE kveth.dmtk ALTER COLUMN ma_hieu TYPE varchar(30);
ALTER TABLE kveth.dmtk_chuan ALTER COLUMN ma_hieu TYPE varchar(30);
ALTER TABLE kveth.cdtk ALTER COLUMN tk TYPE varchar(30);
ALTER TABLE kveth.cdtk ADD COLUMN du_no2 numeric(20,2), ADD COLUMN du_co2 numeric(20,2);
COMMENT ON COLUMN kveth.cdtk.du_no2 IS 'Số dư cuối kỳ, Nợ, như đơn vị lập; trống: tính từ số dư đầu kỳ và số phát sinh';
COMMENT ON COLUMN kveth.cdtk.du_co2 IS 'Số dư cuối kỳ, Có, như đơn vị lập; trống: tính từ số dư đầu kỳ và số phát sinh';
-- A unit's rows in byte order of the account, as the reports walk them (sub-accounts right after their account).
CREATE INDEX cdtk_tk_c ON kveth.cdtk (ma_dv2, nam, qui, ma_dv, (tk COLLATE "C"));
