-- The settlement reports keyed in per subordinate unit and period: parts I and II of the B01.x reports, B01.3,
-- B06/BHXH with its part II, and B07 parts I and II. Rows are written back by id; the unique natural keys keep
-- a repeated creation, or two sessions appending the same line at once, from doubling a line. tiet is keyed in
-- by the user and so is never part of a key.

-- Part I of the B01.x reports: one row per template line and classification, the unit's and the approved amount.
CREATE TABLE kveth.b0qtp1 (
    id         bigint        NOT NULL DEFAULT nextval('kveth.g_id') PRIMARY KEY,
    ma_dv2     varchar(30)   NOT NULL,
    nam        integer       NOT NULL,
    qui        smallint      NOT NULL DEFAULT 0 CHECK (qui BETWEEN 0 AND 4),
    ma_dv      varchar(30)   NOT NULL,
    ma_bc      varchar(30)   NOT NULL,
    ma_ct      varchar(30)   NOT NULL,
    loai_khoan varchar(30)   NOT NULL,
    loai       varchar(3),
    khoan      varchar(3),
    tien       numeric(20,2),
    tien_dv    numeric(20,2)
);
CREATE UNIQUE INDEX b0qtp1_line ON kveth.b0qtp1 (ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, loai_khoan);
COMMENT ON TABLE kveth.b0qtp1 IS 'Phần I các báo cáo B01.1, B01.1a, B01.5, B01.5a, B01.9, B01.9a/BCQT: số mỗi dòng mẫu và loại khoản';
COMMENT ON COLUMN kveth.b0qtp1.qui IS 'Quý 1 đến 4; 0 là cả năm';
COMMENT ON COLUMN kveth.b0qtp1.ma_dv IS 'Đơn vị cấp dưới (dmdv.ma_hieu)';
COMMENT ON COLUMN kveth.b0qtp1.ma_bc IS 'Mã báo cáo (B011QT, B011AQT, B015QT, B015AQT, B019QT, B0191QT)';
COMMENT ON COLUMN kveth.b0qtp1.ma_ct IS 'Dòng của mẫu (dmmaubc_d.ma_ct)';
COMMENT ON COLUMN kveth.b0qtp1.loai_khoan IS 'Loại khoản (dmlk.ma_hieu, 6 ký tự)';
COMMENT ON COLUMN kveth.b0qtp1.loai IS '3 ký tự đầu của loại khoản';
COMMENT ON COLUMN kveth.b0qtp1.khoan IS '3 ký tự cuối của loại khoản';
COMMENT ON COLUMN kveth.b0qtp1.tien IS 'Số phê duyệt';
COMMENT ON COLUMN kveth.b0qtp1.tien_dv IS 'Số đơn vị báo cáo';

-- B01.4 (fees kept by the unit) and B01.8 (other funding sources): the same per fee item or source (ma_dt).
CREATE TABLE kveth.b014qtp1 (LIKE kveth.b0qtp1 INCLUDING DEFAULTS INCLUDING CONSTRAINTS INCLUDING COMMENTS,
                             ma_dt varchar(30) NOT NULL, PRIMARY KEY (id));
CREATE UNIQUE INDEX b014qtp1_line ON kveth.b014qtp1 (ma_dv2, nam, qui, ma_dv, ma_bc, ma_dt, ma_ct, loai_khoan);
COMMENT ON TABLE kveth.b014qtp1 IS 'Phần I B01.4, B01.4a/BCQT: số mỗi phí, lệ phí, dòng mẫu và loại khoản';
COMMENT ON COLUMN kveth.b014qtp1.ma_dt IS 'Phí, lệ phí (mục thu chi tiết)';

CREATE TABLE kveth.b018qtp1 (LIKE kveth.b0qtp1 INCLUDING DEFAULTS INCLUDING CONSTRAINTS INCLUDING COMMENTS,
                             ma_dt varchar(30) NOT NULL, PRIMARY KEY (id));
CREATE UNIQUE INDEX b018qtp1_line ON kveth.b018qtp1 (ma_dv2, nam, qui, ma_dv, ma_bc, ma_dt, ma_ct, loai_khoan);
COMMENT ON TABLE kveth.b018qtp1 IS 'Phần I B01.8, B01.8a/BCQT: số mỗi nguồn kinh phí khác, dòng mẫu và loại khoản';
COMMENT ON COLUMN kveth.b018qtp1.ma_dt IS 'Nguồn kinh phí khác (dmnkpk.ma_hieu)';

-- B01.3 (operational funds, secret expenses): one row per template line, three fixed groups twice each.
CREATE TABLE kveth.b013qtp1 (
    id       bigint        NOT NULL DEFAULT nextval('kveth.g_id') PRIMARY KEY,
    ma_dv2   varchar(30)   NOT NULL,
    nam      integer       NOT NULL,
    qui      smallint      NOT NULL DEFAULT 0 CHECK (qui BETWEEN 0 AND 4),
    ma_dv    varchar(30)   NOT NULL,
    ma_bc    varchar(30)   NOT NULL DEFAULT 'B013QT',
    ma_ct    varchar(30)   NOT NULL,
    stt      varchar(30),
    ten_hieu varchar(500),
    ma_hieu  varchar(30),
    kieuin   varchar(3),
    chitiet  varchar(1),
    congthuc varchar(360),
    nannd    numeric(20,2),
    ncsnd    numeric(20,2),
    ntb      numeric(20,2),
    nannd_dv numeric(20,2),
    ncsnd_dv numeric(20,2),
    ntb_dv   numeric(20,2)
);
CREATE UNIQUE INDEX b013qtp1_line ON kveth.b013qtp1 (ma_dv2, nam, qui, ma_dv, ma_ct);
COMMENT ON TABLE kveth.b013qtp1 IS 'Phần I B01.3/BCQT (kinh phí nghiệp vụ, mật phí): một dòng mỗi dòng mẫu';
COMMENT ON COLUMN kveth.b013qtp1.nannd IS 'ANND, số phê duyệt';
COMMENT ON COLUMN kveth.b013qtp1.ncsnd IS 'CSND, số phê duyệt';
COMMENT ON COLUMN kveth.b013qtp1.ntb IS 'TB, số phê duyệt (không hiện trên màn hình nhập)';
COMMENT ON COLUMN kveth.b013qtp1.nannd_dv IS 'ANND, số đơn vị báo cáo';
COMMENT ON COLUMN kveth.b013qtp1.ncsnd_dv IS 'CSND, số đơn vị báo cáo';
COMMENT ON COLUMN kveth.b013qtp1.ntb_dv IS 'TB, số đơn vị báo cáo (không hiện trên màn hình nhập)';

-- Part II of the B01.x reports: one row per classification, item and sub-item; a row without a sub-item is
-- the item's own heading.
CREATE TABLE kveth.b0qtp2 (
    id         bigint        NOT NULL DEFAULT nextval('kveth.g_id') PRIMARY KEY,
    ma_dv2     varchar(30)   NOT NULL,
    nam        integer       NOT NULL,
    qui        smallint      NOT NULL DEFAULT 0 CHECK (qui BETWEEN 0 AND 4),
    ma_dv      varchar(30)   NOT NULL,
    ma_bc      varchar(30)   NOT NULL,
    loai_khoan varchar(30)   NOT NULL,
    loai       varchar(3),
    khoan      varchar(3),
    muc        varchar(30)   NOT NULL,
    tieu_muc   varchar(30),
    tiet       varchar(30),
    ma_muc     varchar(30),
    loai_kp    varchar(30),
    ten_ct     varchar(360),
    tong_ps    numeric(20,2),
    tong_lk    numeric(20,2),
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
    tien9_lk   numeric(20,2)
);
CREATE UNIQUE INDEX b0qtp2_line
    ON kveth.b0qtp2 (ma_dv2, nam, qui, ma_dv, ma_bc, loai_khoan, muc, coalesce(tieu_muc, ''));
COMMENT ON TABLE kveth.b0qtp2 IS 'Phần II các báo cáo B01.1, B01.1a, B01.5, B01.5a, B01.9, B01.9a/BCQT: số chi theo khoản, mục, tiểu mục';
COMMENT ON COLUMN kveth.b0qtp2.muc IS 'Mục chi';
COMMENT ON COLUMN kveth.b0qtp2.tieu_muc IS 'Tiểu mục; trống trên dòng tiêu đề của chính mục';
COMMENT ON COLUMN kveth.b0qtp2.tiet IS 'Tiết (người dùng nhập)';
COMMENT ON COLUMN kveth.b0qtp2.ma_muc IS 'Tiểu mục, hoặc mục trên dòng tiêu đề';
COMMENT ON COLUMN kveth.b0qtp2.ten_ct IS 'Tên mục hoặc tiểu mục';
COMMENT ON COLUMN kveth.b0qtp2.tong_ps IS 'Số tiền trong kỳ';
COMMENT ON COLUMN kveth.b0qtp2.tong_lk IS 'Lũy kế từ đầu năm (B01.1a)';
COMMENT ON COLUMN kveth.b0qtp2.tien1_ps IS 'Số trong kỳ theo nguồn 1 (tien1_ps ... tien9_ps)';
COMMENT ON COLUMN kveth.b0qtp2.tien1_lk IS 'Số lũy kế theo nguồn 1 (tien1_lk ... tien9_lk)';

CREATE TABLE kveth.b014qtp2 (LIKE kveth.b0qtp2 INCLUDING DEFAULTS INCLUDING CONSTRAINTS INCLUDING COMMENTS,
                             ma_dt varchar(30) NOT NULL, PRIMARY KEY (id));
CREATE UNIQUE INDEX b014qtp2_line
    ON kveth.b014qtp2 (ma_dv2, nam, qui, ma_dv, ma_bc, ma_dt, loai_khoan, muc, coalesce(tieu_muc, ''));
COMMENT ON TABLE kveth.b014qtp2 IS 'Phần II B01.4, B01.4a/BCQT: số chi mỗi phí, lệ phí theo khoản, mục, tiểu mục';
COMMENT ON COLUMN kveth.b014qtp2.ma_dt IS 'Phí, lệ phí (mục thu chi tiết)';

CREATE TABLE kveth.b018qtp2 (LIKE kveth.b0qtp2 INCLUDING DEFAULTS INCLUDING CONSTRAINTS INCLUDING COMMENTS,
                             ma_dt varchar(30) NOT NULL, PRIMARY KEY (id));
CREATE UNIQUE INDEX b018qtp2_line
    ON kveth.b018qtp2 (ma_dv2, nam, qui, ma_dv, ma_bc, ma_dt, loai_khoan, muc, coalesce(tieu_muc, ''));
COMMENT ON TABLE kveth.b018qtp2 IS 'Phần II B01.8, B01.8a/BCQT: số chi mỗi nguồn kinh phí khác theo khoản, mục, tiểu mục';
COMMENT ON COLUMN kveth.b018qtp2.ma_dt IS 'Nguồn kinh phí khác (dmnkpk.ma_hieu)';

-- B06/BHXH, B06.1/BHXH part I and B06.2/BHXH: one row per template line of the report code.
CREATE TABLE kveth.b06bh (
    id       bigint        NOT NULL DEFAULT nextval('kveth.g_id') PRIMARY KEY,
    ma_dv2   varchar(30)   NOT NULL,
    nam      integer       NOT NULL,
    qui      smallint      NOT NULL DEFAULT 0 CHECK (qui BETWEEN 0 AND 4),
    ma_dv    varchar(30)   NOT NULL,
    ma_bc    varchar(30)   NOT NULL,
    ma_ct    varchar(30)   NOT NULL,
    stt      varchar(30),
    ten_hieu varchar(500),
    ma_hieu  varchar(30),
    kieuin   varchar(3),
    chitiet  varchar(1),
    congthuc varchar(360),
    so_ps_dv numeric(20,2),
    so_ps    numeric(20,2),
    so_lk    numeric(20,2),
    sn_ps    numeric(20,2),
    sn_lk    numeric(20,2)
);
CREATE UNIQUE INDEX b06bh_line ON kveth.b06bh (ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct);
COMMENT ON TABLE kveth.b06bh IS 'Báo cáo B06/BHXH (phần I, phần II), B06.1/BHXH phần I, B06.2/BHXH: một dòng mỗi dòng mẫu';
COMMENT ON COLUMN kveth.b06bh.so_ps_dv IS 'Số đơn vị báo cáo';
COMMENT ON COLUMN kveth.b06bh.so_ps IS 'Số phê duyệt (phần II: số trong kỳ)';
COMMENT ON COLUMN kveth.b06bh.so_lk IS 'Số lũy kế';
COMMENT ON COLUMN kveth.b06bh.sn_ps IS 'Số ngày hoặc số người trong kỳ';
COMMENT ON COLUMN kveth.b06bh.sn_lk IS 'Số ngày hoặc số người lũy kế';

-- B06.1/BHXH part II: one amount per item, sub-item and detail code.
CREATE TABLE kveth.b061bh2 (
    id         bigint        NOT NULL DEFAULT nextval('kveth.g_id') PRIMARY KEY,
    ma_dv2     varchar(30)   NOT NULL,
    nam        integer       NOT NULL,
    qui        smallint      NOT NULL DEFAULT 0 CHECK (qui BETWEEN 0 AND 4),
    ma_dv      varchar(30)   NOT NULL,
    ma_bc      varchar(30),
    loai_khoan varchar(30),
    muc        varchar(30)   NOT NULL,
    tieu_muc   varchar(30),
    tiet       varchar(30),
    so_ps      numeric(20,2)
);
CREATE UNIQUE INDEX b061bh2_line
    ON kveth.b061bh2 (ma_dv2, nam, qui, ma_dv, loai_khoan, muc, coalesce(tieu_muc, '')) NULLS NOT DISTINCT;
COMMENT ON TABLE kveth.b061bh2 IS 'Phần II B06.1/BHXH: số chi theo mục, tiểu mục, tiết';
COMMENT ON COLUMN kveth.b061bh2.tieu_muc IS 'Tiểu mục; trống trên dòng tổng của chính mục';

-- B07/BCQT part I: revenues collected and owed to the budget, per classification, item and sub-item.
CREATE TABLE kveth.b071qt (
    id         bigint        NOT NULL DEFAULT nextval('kveth.g_id') PRIMARY KEY,
    ma_dv2     varchar(30)   NOT NULL,
    nam        integer       NOT NULL,
    qui        smallint      NOT NULL DEFAULT 0 CHECK (qui BETWEEN 0 AND 4),
    ma_dv      varchar(30)   NOT NULL,
    loai       varchar(3),
    loai_khoan varchar(30)   NOT NULL,
    khoan      varchar(3),
    muc        varchar(30)   NOT NULL,
    tieu_muc   varchar(30),
    tiet       varchar(30),
    ten_ct     varchar(360),
    cot06      numeric(20,2),
    cot07      numeric(20,2),
    cot08      numeric(20,2),
    cot09      numeric(20,2),
    cot10      numeric(20,2),
    cot11      numeric(20,2),
    cot12      numeric(20,2),
    cot13      numeric(20,2),
    cot14      numeric(20,2),
    cot15      numeric(20,2),
    cot16      numeric(20,2),
    cot17      numeric(20,2)
);
CREATE UNIQUE INDEX b071qt_line ON kveth.b071qt (ma_dv2, nam, qui, ma_dv, loai_khoan, muc, coalesce(tieu_muc, ''));
COMMENT ON TABLE kveth.b071qt IS 'Phần I B07/BCQT: tình hình thu, phân phối và nộp ngân sách theo khoản, mục, tiểu mục';
COMMENT ON COLUMN kveth.b071qt.cot06 IS 'Tổng thu';
COMMENT ON COLUMN kveth.b071qt.cot07 IS 'Phân phối: chi phí';
COMMENT ON COLUMN kveth.b071qt.cot08 IS 'Phân phối: nộp ngân sách';
COMMENT ON COLUMN kveth.b071qt.cot09 IS 'Phân phối: trích lại';
COMMENT ON COLUMN kveth.b071qt.cot10 IS 'Phân phối: khác';
COMMENT ON COLUMN kveth.b071qt.cot11 IS 'Số dư năm trước mang sang';
COMMENT ON COLUMN kveth.b071qt.cot12 IS 'Số chưa nộp ngân sách đầu kỳ';
COMMENT ON COLUMN kveth.b071qt.cot13 IS 'Tổng số thu phải nộp ngân sách trong năm';
COMMENT ON COLUMN kveth.b071qt.cot15 IS 'Số đã nộp ngân sách trong năm';
COMMENT ON COLUMN kveth.b071qt.cot17 IS 'Số chưa nộp ngân sách';

-- B07/BCQT part II: the payable position per report line.
CREATE TABLE kveth.b072qt (
    id     bigint        NOT NULL DEFAULT nextval('kveth.g_id') PRIMARY KEY,
    ma_dv2 varchar(30)   NOT NULL,
    nam    integer       NOT NULL,
    qui    smallint      NOT NULL DEFAULT 0 CHECK (qui BETWEEN 0 AND 4),
    ma_dv  varchar(30)   NOT NULL,
    ma_muc varchar(30)   NOT NULL,
    ten_ct varchar(360),
    cot11  numeric(20,2),
    cot12  numeric(20,2),
    cot13  numeric(20,2),
    cot14  numeric(20,2),
    cot15  numeric(20,2),
    cot16  numeric(20,2),
    cot17  numeric(20,2)
);
CREATE UNIQUE INDEX b072qt_line ON kveth.b072qt (ma_dv2, nam, qui, ma_dv, ma_muc);
COMMENT ON TABLE kveth.b072qt IS 'Phần II B07/BCQT: số phải nộp ngân sách theo dòng báo cáo';
COMMENT ON COLUMN kveth.b072qt.ma_muc IS 'Dòng báo cáo (thứ tự các dòng)';
COMMENT ON COLUMN kveth.b072qt.ten_ct IS 'Chỉ tiêu';
