-- The section codes of the unit notes B04/BCTC: the document has one section per code, holding the notes
-- lines whose code extends it.
CREATE TABLE kveth.dmchitieutc2 (
    ma_ct    varchar(30)  NOT NULL PRIMARY KEY,
    stt      varchar(30),
    ten_hieu varchar(500)
);
COMMENT ON TABLE kveth.dmchitieutc2 IS 'Các phần của thuyết minh B04/BCTC (dữ liệu cài đặt): mỗi mã là một phần của tài liệu, gồm các dòng thuyết minh có ma_ct bắt đầu bằng mã này và dài hơn';
COMMENT ON COLUMN kveth.dmchitieutc2.ma_ct IS 'Mã phần; chỉ các mã dưới 6 ký tự bắt đầu bằng 3, 4, 5 (trừ 3101, 430, 440) và các mã dưới 3 ký tự bắt đầu bằng 6, 7 là phần của tài liệu';
COMMENT ON COLUMN kveth.dmchitieutc2.stt IS 'Số thứ tự in của phần';
COMMENT ON COLUMN kveth.dmchitieutc2.ten_hieu IS 'Tên phần';
