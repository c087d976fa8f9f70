-- The trial balance of subordinate units and the first settlement-report line tables.
-- Rows are written back by id; the unique keys keep a repeated creation or receipt from doubling lines.

CREATE TABLE kveth.cdtk (
    id     bigint        NOT NULL DEFAULT nextval('kveth.g_id') PRIMARY KEY,
    ma_dv2 varchar(30)   NOT NULL,
    nam    integer       NOT NULL,
    qui    smallint      NOT NULL DEFAULT 0 CHECK (qui BETWEEN 0 AND 4),
    ma_dv  varchar(30)   NOT NULL,
    tk     varchar(8)    NOT NULL,
    du_no1 numeric(20,2),
    du_co1 numeric(20,2),
    ps_no  numeric(20,2),
    ps_co  numeric(20,2),
    lk_no  numeric(20,2),
    lk_co  numeric(20,2)
);
CREATE UNIQUE INDEX cdtk_line ON kveth.cdtk (ma_dv2, nam, qui, ma_dv, tk) NULLS NOT DISTINCT;
COMMENT ON TABLE kveth.cdtk IS 'Bảng cân đối tài khoản của các đơn vị cấp dưới: một dòng mỗi tài khoản, đơn vị, năm và quý';
COMMENT ON COLUMN kveth.cdtk.qui IS 'Quý 1 đến 4; 0 là cả năm';
COMMENT ON COLUMN kveth.cdtk.ma_dv IS 'Đơn vị cấp dưới (dmdv.ma_hieu)';
COMMENT ON COLUMN kveth.cdtk.tk IS 'Số hiệu tài khoản (dmtk.ma_hieu)';
COMMENT ON COLUMN kveth.cdtk.du_no1 IS 'Số dư đầu kỳ, Nợ';
COMMENT ON COLUMN kveth.cdtk.du_co1 IS 'Số dư đầu kỳ, Có';
COMMENT ON COLUMN kveth.cdtk.ps_no IS 'Số phát sinh trong kỳ, Nợ';
COMMENT ON COLUMN kveth.cdtk.ps_co IS 'Số phát sinh trong kỳ, Có';
COMMENT ON COLUMN kveth.cdtk.lk_no IS 'Số lũy kế từ đầu năm, Nợ';
COMMENT ON COLUMN kveth.cdtk.lk_co IS 'Số lũy kế từ đầu năm, Có';

CREATE TABLE kveth.b01qt (
    id         bigint        NOT NULL DEFAULT nextval('kveth.g_id') PRIMARY KEY,
    ma_dv2     varchar(30)   NOT NULL,
    nam        integer       NOT NULL,
    qui        smallint      NOT NULL DEFAULT 0 CHECK (qui BETWEEN 0 AND 4),
    ma_dv      varchar(30)   NOT NULL,
    ma_ct      varchar(30)   NOT NULL,
    loai_khoan varchar(30),
    loai       varchar(3),
    khoan      varchar(3),
    tien       numeric(20,2)
);
CREATE UNIQUE INDEX b01qt_line ON kveth.b01qt (ma_dv2, nam, qui, ma_dv, ma_ct, loai_khoan) NULLS NOT DISTINCT;
COMMENT ON TABLE kveth.b01qt IS 'Báo cáo quyết toán kinh phí hoạt động (B01/BCQT): một số tiền mỗi dòng mẫu và loại khoản';
COMMENT ON COLUMN kveth.b01qt.ma_ct IS 'Dòng của mẫu B01QT (dmmaubc_d.ma_ct)';
COMMENT ON COLUMN kveth.b01qt.loai_khoan IS 'Loại khoản (dmlk.ma_hieu, 6 ký tự)';
COMMENT ON COLUMN kveth.b01qt.loai IS '3 ký tự đầu của loại khoản';
COMMENT ON COLUMN kveth.b01qt.khoan IS '3 ký tự cuối của loại khoản';

CREATE TABLE kveth.f0101qt (
    id         bigint        NOT NULL DEFAULT nextval('kveth.g_id') PRIMARY KEY,
    ma_dv2     varchar(30)   NOT NULL,
    nam        integer       NOT NULL,
    qui        smallint      NOT NULL DEFAULT 0 CHECK (qui BETWEEN 0 AND 4),
    ma_dv      varchar(30)   NOT NULL,
    loai_kp    varchar(30),
    loai       varchar(3),
    loai_khoan varchar(30),
    khoan      varchar(3),
    muc        varchar(30),
    tieu_muc   varchar(30),
    tiet       varchar(30),
    ten_ct     varchar(360),
    tien1_ps   numeric(20,2),
    tien2_ps   numeric(20,2),
    tien3_ps   numeric(20,2),
    tien4_ps   numeric(20,2),
    tien5_ps   numeric(20,2),
    tien6_ps   numeric(20,2),
    tien7_ps   numeric(20,2),
    tien8_ps   numeric(20,2),
    tien9_ps   numeric(20,2),
    tien1_lk   numeric(20,2),
    tien2_lk   numeric(20,2),
    tien3_lk   numeric(20,2),
    tien4_lk   numeric(20,2),
    tien5_lk   numeric(20,2),
    tien6_lk   numeric(20,2),
    tien7_lk   numeric(20,2),
    tien8_lk   numeric(20,2),
    tien9_lk   numeric(20,2),
    tong_ps    numeric(20,2),
    tong_lk    numeric(20,2),
    ma_muc     varchar(30)
);
CREATE UNIQUE INDEX f0101qt_line
    ON kveth.f0101qt (ma_dv2, nam, qui, ma_dv, loai_kp, loai_khoan, muc, tieu_muc) NULLS NOT DISTINCT;
COMMENT ON TABLE kveth.f0101qt IS 'Báo cáo chi tiết chi từ nguồn NSNN và nguồn phí được khấu trừ, để lại (F01-01/BCQT)';
COMMENT ON COLUMN kveth.f0101qt.loai_kp IS 'Loại kinh phí: 01 thường xuyên/tự chủ, 02 không thường xuyên/không tự chủ';
COMMENT ON COLUMN kveth.f0101qt.muc IS 'Mục chi';
COMMENT ON COLUMN kveth.f0101qt.tieu_muc IS 'Tiểu mục; trống trên dòng của chính mục';
COMMENT ON COLUMN kveth.f0101qt.tien1_ps IS 'Số phát sinh theo nguồn 1 (tien1_ps ... tien9_ps)';
COMMENT ON COLUMN kveth.f0101qt.tien1_lk IS 'Số lũy kế theo nguồn 1 (tien1_lk ... tien9_lk)';
COMMENT ON COLUMN kveth.f0101qt.tong_ps IS 'Tổng số phát sinh của dòng';
COMMENT ON COLUMN kveth.f0101qt.tong_lk IS 'Tổng số lũy kế của dòng';
