-- Reports that subordinate units' programs deposit for their consolidating unit: one table per report,
-- rows of one sending unit (ma_dv) and year (nam). Every code the unit's catalogues may spell their own way
-- keeps the unit's original in a *_dv column; the receiving rewrites only the working column beside it from
-- the map sets, so a repeated standardisation starts again from the original.

CREATE TABLE expdv.ecdtk (
    ma_dv  varchar(30)   NOT NULL,
    nam    integer       NOT NULL,
    tk_dv  varchar(30)   NOT NULL,
    tk     varchar(30),
    ten_tk varchar(200),
    du_no1 numeric(20,2),
    du_co1 numeric(20,2),
    ps_no  numeric(20,2),
    ps_co  numeric(20,2),
    lk_no  numeric(20,2),
    lk_co  numeric(20,2)
);
CREATE INDEX ecdtk_unit ON expdv.ecdtk (ma_dv, nam);
COMMENT ON TABLE expdv.ecdtk IS 'Bảng cân đối tài khoản đơn vị gửi lên (cả năm)';
COMMENT ON COLUMN expdv.ecdtk.ma_dv IS 'Đơn vị gửi báo cáo (mã trong danh mục đơn vị của đơn vị tổng hợp)';
COMMENT ON COLUMN expdv.ecdtk.nam IS 'Năm báo cáo';
COMMENT ON COLUMN expdv.ecdtk.tk_dv IS 'Số hiệu tài khoản theo hệ thống tài khoản của đơn vị (đơn vị ghi)';
COMMENT ON COLUMN expdv.ecdtk.tk IS 'Tài khoản chuẩn sau khi chuyển mã (khi nhận dữ liệu ghi; đơn vị để trống)';
COMMENT ON COLUMN expdv.ecdtk.ten_tk IS 'Tên tài khoản của đơn vị';
COMMENT ON COLUMN expdv.ecdtk.du_no1 IS 'Số dư đầu kỳ, Nợ';
COMMENT ON COLUMN expdv.ecdtk.du_co1 IS 'Số dư đầu kỳ, Có';
COMMENT ON COLUMN expdv.ecdtk.ps_no IS 'Số phát sinh trong kỳ, Nợ';
COMMENT ON COLUMN expdv.ecdtk.ps_co IS 'Số phát sinh trong kỳ, Có';
COMMENT ON COLUMN expdv.ecdtk.lk_no IS 'Số lũy kế từ đầu năm, Nợ';
COMMENT ON COLUMN expdv.ecdtk.lk_co IS 'Số lũy kế từ đầu năm, Có';

-- The financial statements share one shape: the template line (ma_ct) and the amounts of kveth.b0tc.
CREATE TABLE expdv.eb01tc (
    ma_dv     varchar(30)   NOT NULL,
    nam       integer       NOT NULL,
    ma_ct     varchar(30)   NOT NULL,
    so_dau    numeric(20,2),
    so_cuoi   numeric(20,2),
    cot1      numeric(20,2),
    cot2      numeric(20,2),
    cot3      numeric(20,2),
    cot4      numeric(20,2),
    cot5      numeric(20,2),
    cot6      numeric(20,2),
    cot7      numeric(20,2),
    cot8      numeric(20,2),
    cot9      numeric(20,2),
    tong_cong numeric(20,2),
    du_dau    numeric(20,2),
    tk411     numeric(20,2),
    tk413     numeric(20,2),
    tk421     numeric(20,2),
    tk4311    numeric(20,2),
    tk4318    numeric(20,2),
    tk4681    numeric(20,2),
    tk4688    numeric(20,2),
    ma_kh     varchar(30),
    ten_kh    varchar(360)
);
CREATE INDEX eb01tc_unit ON expdv.eb01tc (ma_dv, nam);
COMMENT ON TABLE expdv.eb01tc IS 'Báo cáo tình hình tài chính (B01/BCTC) đơn vị gửi lên';
COMMENT ON COLUMN expdv.eb01tc.ma_dv IS 'Đơn vị gửi báo cáo (mã trong danh mục đơn vị của đơn vị tổng hợp)';
COMMENT ON COLUMN expdv.eb01tc.nam IS 'Năm báo cáo';
COMMENT ON COLUMN expdv.eb01tc.ma_ct IS 'Khóa dòng của mẫu báo cáo (dmmaubctc.ma_ct); một dòng mỗi ma_ct và khách hàng';
COMMENT ON COLUMN expdv.eb01tc.so_dau IS 'Số đầu năm (B01) hoặc năm trước (B02, B03)';
COMMENT ON COLUMN expdv.eb01tc.so_cuoi IS 'Số cuối năm (B01) hoặc năm nay (B02, B03)';
COMMENT ON COLUMN expdv.eb01tc.cot1 IS 'Cột chi tiết 1 của thuyết minh';
COMMENT ON COLUMN expdv.eb01tc.cot2 IS 'Cột chi tiết 2 của thuyết minh';
COMMENT ON COLUMN expdv.eb01tc.cot3 IS 'Cột chi tiết 3 của thuyết minh';
COMMENT ON COLUMN expdv.eb01tc.cot4 IS 'Cột chi tiết 4 của thuyết minh';
COMMENT ON COLUMN expdv.eb01tc.cot5 IS 'Cột chi tiết 5 của thuyết minh';
COMMENT ON COLUMN expdv.eb01tc.cot6 IS 'Cột chi tiết 6 của thuyết minh';
COMMENT ON COLUMN expdv.eb01tc.cot7 IS 'Cột chi tiết 7 của thuyết minh';
COMMENT ON COLUMN expdv.eb01tc.cot8 IS 'Cột chi tiết 8 của thuyết minh';
COMMENT ON COLUMN expdv.eb01tc.cot9 IS 'Cột chi tiết 9 của thuyết minh';
COMMENT ON COLUMN expdv.eb01tc.tong_cong IS 'Tổng cộng của dòng thuyết minh';
COMMENT ON COLUMN expdv.eb01tc.du_dau IS 'Số dư đầu (B04a, B05)';
COMMENT ON COLUMN expdv.eb01tc.tk411 IS 'B05: vốn góp';
COMMENT ON COLUMN expdv.eb01tc.tk413 IS 'B05: chênh lệch tỷ giá';
COMMENT ON COLUMN expdv.eb01tc.tk421 IS 'B05: thặng dư/thâm hụt lũy kế';
COMMENT ON COLUMN expdv.eb01tc.tk4311 IS 'B05: quỹ phát triển hoạt động sự nghiệp';
COMMENT ON COLUMN expdv.eb01tc.tk4318 IS 'B05: quỹ khác';
COMMENT ON COLUMN expdv.eb01tc.tk4681 IS 'B05: kinh phí cải cách tiền lương';
COMMENT ON COLUMN expdv.eb01tc.tk4688 IS 'B05: kinh phí khác mang sang năm sau';
COMMENT ON COLUMN expdv.eb01tc.ma_kh IS 'Mã khách hàng (dòng thuyết minh chi tiết theo khách hàng)';
COMMENT ON COLUMN expdv.eb01tc.ten_kh IS 'Tên khách hàng';

-- LIKE … INCLUDING ALL takes the column comments and the index as well.
CREATE TABLE expdv.eb02tc (LIKE expdv.eb01tc INCLUDING ALL);
COMMENT ON TABLE expdv.eb02tc IS 'Báo cáo kết quả hoạt động (B02/BCTC) đơn vị gửi lên';
CREATE TABLE expdv.eb03atc (LIKE expdv.eb01tc INCLUDING ALL);
COMMENT ON TABLE expdv.eb03atc IS 'Báo cáo lưu chuyển tiền tệ theo phương pháp trực tiếp (B03a/BCTC) đơn vị gửi lên';
CREATE TABLE expdv.eb03btc (LIKE expdv.eb01tc INCLUDING ALL);
COMMENT ON TABLE expdv.eb03btc IS 'Báo cáo lưu chuyển tiền tệ theo phương pháp gián tiếp (B03b/BCTC) đơn vị gửi lên';
CREATE TABLE expdv.eb04tc (LIKE expdv.eb01tc INCLUDING ALL);
COMMENT ON TABLE expdv.eb04tc IS 'Thuyết minh báo cáo tài chính (B04/BCTC) đơn vị gửi lên';
CREATE TABLE expdv.eb04atc (LIKE expdv.eb01tc INCLUDING ALL);
COMMENT ON TABLE expdv.eb04atc IS 'Thuyết minh chi tiết số liệu tài sản kết cấu hạ tầng (B04a/BCTC) đơn vị gửi lên';
CREATE TABLE expdv.eb05tc (LIKE expdv.eb01tc INCLUDING ALL);
COMMENT ON TABLE expdv.eb05tc IS 'Báo cáo những thay đổi về tài sản thuần (B05/BCTC) đơn vị gửi lên';

CREATE TABLE expdv.eb01qt (
    ma_dv         varchar(30)   NOT NULL,
    nam           integer       NOT NULL,
    ma_ct         varchar(30)   NOT NULL,
    loai_khoan_dv varchar(30),
    loai_khoan    varchar(30),
    tien          numeric(20,2)
);
CREATE INDEX eb01qt_unit ON expdv.eb01qt (ma_dv, nam);
COMMENT ON TABLE expdv.eb01qt IS 'Báo cáo quyết toán kinh phí hoạt động (B01/BCQT) đơn vị gửi lên';
COMMENT ON COLUMN expdv.eb01qt.ma_dv IS 'Đơn vị gửi báo cáo (mã trong danh mục đơn vị của đơn vị tổng hợp)';
COMMENT ON COLUMN expdv.eb01qt.nam IS 'Năm báo cáo';
COMMENT ON COLUMN expdv.eb01qt.ma_ct IS 'Dòng của mẫu B01/BCQT (dmmaubc_d.ma_ct)';
COMMENT ON COLUMN expdv.eb01qt.loai_khoan_dv IS 'Loại khoản theo danh mục của đơn vị (đơn vị ghi)';
COMMENT ON COLUMN expdv.eb01qt.loai_khoan IS 'Loại khoản chuẩn sau khi chuyển mã (khi nhận dữ liệu ghi; đơn vị để trống)';
COMMENT ON COLUMN expdv.eb01qt.tien IS 'Số tiền';

CREATE TABLE expdv.ef0101qt (
    ma_dv         varchar(30)   NOT NULL,
    nam           integer       NOT NULL,
    loai_kp       varchar(30),
    loai_khoan_dv varchar(30),
    loai_khoan    varchar(30),
    muc_dv        varchar(30),
    muc           varchar(30),
    tieu_muc_dv   varchar(30),
    tieu_muc      varchar(30),
    tiet          varchar(30),
    ten_ct        varchar(360),
    tien1_ps      numeric(20,2),
    tien2_ps      numeric(20,2),
    tien3_ps      numeric(20,2),
    tien4_ps      numeric(20,2),
    tien5_ps      numeric(20,2),
    tien6_ps      numeric(20,2),
    tien7_ps      numeric(20,2),
    tien8_ps      numeric(20,2),
    tien9_ps      numeric(20,2),
    tien1_lk      numeric(20,2),
    tien2_lk      numeric(20,2),
    tien3_lk      numeric(20,2),
    tien4_lk      numeric(20,2),
    tien5_lk      numeric(20,2),
    tien6_lk      numeric(20,2),
    tien7_lk      numeric(20,2),
    tien8_lk      numeric(20,2),
    tien9_lk      numeric(20,2),
    tong_ps       numeric(20,2),
    tong_lk       numeric(20,2)
);
CREATE INDEX ef0101qt_unit ON expdv.ef0101qt (ma_dv, nam);
COMMENT ON TABLE expdv.ef0101qt IS 'Báo cáo chi tiết chi từ nguồn NSNN và nguồn phí được khấu trừ, để lại (F01-01/BCQT) đơn vị gửi lên';
COMMENT ON COLUMN expdv.ef0101qt.ma_dv IS 'Đơn vị gửi báo cáo (mã trong danh mục đơn vị của đơn vị tổng hợp)';
COMMENT ON COLUMN expdv.ef0101qt.nam IS 'Năm báo cáo';
COMMENT ON COLUMN expdv.ef0101qt.loai_kp IS 'Loại kinh phí: 01 thường xuyên/tự chủ, 02 không thường xuyên/không tự chủ';
COMMENT ON COLUMN expdv.ef0101qt.loai_khoan_dv IS 'Loại khoản theo danh mục của đơn vị (đơn vị ghi)';
COMMENT ON COLUMN expdv.ef0101qt.loai_khoan IS 'Loại khoản chuẩn sau khi chuyển mã (khi nhận dữ liệu ghi)';
COMMENT ON COLUMN expdv.ef0101qt.muc_dv IS 'Mục chi theo danh mục của đơn vị (đơn vị ghi)';
COMMENT ON COLUMN expdv.ef0101qt.muc IS 'Mục chi chuẩn sau khi chuyển mã (khi nhận dữ liệu ghi)';
COMMENT ON COLUMN expdv.ef0101qt.tieu_muc_dv IS 'Tiểu mục theo danh mục của đơn vị; trống trên dòng của chính mục (đơn vị ghi)';
COMMENT ON COLUMN expdv.ef0101qt.tieu_muc IS 'Tiểu mục chuẩn sau khi chuyển mã (khi nhận dữ liệu ghi)';
COMMENT ON COLUMN expdv.ef0101qt.tiet IS 'Tiết';
COMMENT ON COLUMN expdv.ef0101qt.ten_ct IS 'Nội dung chi';
COMMENT ON COLUMN expdv.ef0101qt.tien1_ps IS 'Số phát sinh theo nguồn 1';
COMMENT ON COLUMN expdv.ef0101qt.tien2_ps IS 'Số phát sinh theo nguồn 2';
COMMENT ON COLUMN expdv.ef0101qt.tien3_ps IS 'Số phát sinh theo nguồn 3';
COMMENT ON COLUMN expdv.ef0101qt.tien4_ps IS 'Số phát sinh theo nguồn 4';
COMMENT ON COLUMN expdv.ef0101qt.tien5_ps IS 'Số phát sinh theo nguồn 5';
COMMENT ON COLUMN expdv.ef0101qt.tien6_ps IS 'Số phát sinh theo nguồn 6';
COMMENT ON COLUMN expdv.ef0101qt.tien7_ps IS 'Số phát sinh theo nguồn 7';
COMMENT ON COLUMN expdv.ef0101qt.tien8_ps IS 'Số phát sinh theo nguồn 8';
COMMENT ON COLUMN expdv.ef0101qt.tien9_ps IS 'Số phát sinh theo nguồn 9';
COMMENT ON COLUMN expdv.ef0101qt.tien1_lk IS 'Số lũy kế theo nguồn 1';
COMMENT ON COLUMN expdv.ef0101qt.tien2_lk IS 'Số lũy kế theo nguồn 2';
COMMENT ON COLUMN expdv.ef0101qt.tien3_lk IS 'Số lũy kế theo nguồn 3';
COMMENT ON COLUMN expdv.ef0101qt.tien4_lk IS 'Số lũy kế theo nguồn 4';
COMMENT ON COLUMN expdv.ef0101qt.tien5_lk IS 'Số lũy kế theo nguồn 5';
COMMENT ON COLUMN expdv.ef0101qt.tien6_lk IS 'Số lũy kế theo nguồn 6';
COMMENT ON COLUMN expdv.ef0101qt.tien7_lk IS 'Số lũy kế theo nguồn 7';
COMMENT ON COLUMN expdv.ef0101qt.tien8_lk IS 'Số lũy kế theo nguồn 8';
COMMENT ON COLUMN expdv.ef0101qt.tien9_lk IS 'Số lũy kế theo nguồn 9';
COMMENT ON COLUMN expdv.ef0101qt.tong_ps IS 'Tổng số phát sinh của dòng';
COMMENT ON COLUMN expdv.ef0101qt.tong_lk IS 'Tổng số lũy kế của dòng';
