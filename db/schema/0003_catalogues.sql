-- Per-unit, per-year catalogues. Every one is keyed by the consolidating unit (ma_dv2), the year (nam) and
-- the code (ma_hieu): the client writes rows back by exactly these three fields.

CREATE TABLE kveth.dmdv (
    ma_dv2   varchar(30)  NOT NULL,
    nam      integer      NOT NULL,
    ma_hieu  varchar(30)  NOT NULL,
    ten_hieu varchar(360),
    ten_rg   varchar(100),
    ma_khoi  varchar(30),
    ma_cbql  varchar(30),
    ho_ten   varchar(100),
    loai_dv  smallint,
    ma_dvct  varchar(30),
    PRIMARY KEY (ma_dv2, nam, ma_hieu)
);
COMMENT ON TABLE kveth.dmdv IS 'Danh mục đơn vị cấp dưới của đơn vị tổng hợp theo năm';
COMMENT ON COLUMN kveth.dmdv.ma_hieu IS 'Mã đơn vị cấp dưới (một mã của danh mục đơn vị toàn quốc)';
COMMENT ON COLUMN kveth.dmdv.ten_rg IS 'Tên rút gọn';
COMMENT ON COLUMN kveth.dmdv.ma_khoi IS 'Khối đơn vị (dmkhoi.ma_hieu)';
COMMENT ON COLUMN kveth.dmdv.ma_cbql IS 'Cán bộ quản lý (users.username)';
COMMENT ON COLUMN kveth.dmdv.ho_ten IS 'Họ và tên cán bộ quản lý';
COMMENT ON COLUMN kveth.dmdv.loai_dv IS '0 cơ quan nhà nước, 1 sự nghiệp giáo dục, 2 sự nghiệp y tế, 3 sự nghiệp khác, 4 đơn vị khác';
COMMENT ON COLUMN kveth.dmdv.ma_dvct IS 'Mã đơn vị cấp trên';

CREATE TABLE kveth.dmkhoi (
    ma_dv2   varchar(30)  NOT NULL,
    nam      integer      NOT NULL,
    ma_hieu  varchar(30)  NOT NULL,
    ten_hieu varchar(360),
    PRIMARY KEY (ma_dv2, nam, ma_hieu)
);
COMMENT ON TABLE kveth.dmkhoi IS 'Danh mục khối đơn vị theo năm';

CREATE TABLE kveth.dmtk (
    ma_dv2     varchar(30)  NOT NULL,
    nam        integer      NOT NULL,
    ma_hieu    varchar(8)   NOT NULL,
    ten_hieu   varchar(100),
    loai_tk    varchar(1),
    tk_du_ncl  varchar(1),
    trong_bang smallint,
    bac_tk     smallint,
    PRIMARY KEY (ma_dv2, nam, ma_hieu)
);
COMMENT ON TABLE kveth.dmtk IS 'Hệ thống tài khoản theo năm';
COMMENT ON COLUMN kveth.dmtk.ma_hieu IS 'Số hiệu tài khoản';
COMMENT ON COLUMN kveth.dmtk.loai_tk IS 'T tổng hợp, C chi tiết';
COMMENT ON COLUMN kveth.dmtk.tk_du_ncl IS 'Dạng số dư: N dư nợ, C dư có, L lưỡng tính, T triệt tiêu, K không có số dư';
COMMENT ON COLUMN kveth.dmtk.trong_bang IS '1 trong bảng, 2 ngoài bảng';
COMMENT ON COLUMN kveth.dmtk.bac_tk IS 'Cấp tài khoản';

CREATE TABLE kveth.dmlk (
    ma_dv2   varchar(30)  NOT NULL,
    nam      integer      NOT NULL,
    ma_hieu  varchar(30)  NOT NULL,
    ten_hieu varchar(360),
    ma_me    varchar(30),
    PRIMARY KEY (ma_dv2, nam, ma_hieu)
);
COMMENT ON TABLE kveth.dmlk IS 'Danh mục loại khoản theo năm (mã 6 ký tự: 3 ký tự loại, 3 ký tự khoản)';
COMMENT ON COLUMN kveth.dmlk.ma_me IS 'Mã cấp trên';

-- Detail rows are chitiet 'C'; 'K' marks a heading or sum row.
CREATE TABLE kveth.dmnkp (
    ma_dv2   varchar(30)  NOT NULL,
    nam      integer      NOT NULL,
    ma_hieu  varchar(30)  NOT NULL,
    ten_hieu varchar(360),
    chitiet  varchar(1),
    PRIMARY KEY (ma_dv2, nam, ma_hieu)
);
COMMENT ON TABLE kveth.dmnkp IS 'Danh mục nguồn kinh phí theo năm';
COMMENT ON COLUMN kveth.dmnkp.chitiet IS 'C dòng chi tiết, K dòng tiêu đề hoặc tổng';

CREATE TABLE kveth.dmnv (
    ma_dv2   varchar(30)  NOT NULL,
    nam      integer      NOT NULL,
    ma_hieu  varchar(30)  NOT NULL,
    ten_hieu varchar(360),
    PRIMARY KEY (ma_dv2, nam, ma_hieu)
);
COMMENT ON TABLE kveth.dmnv IS 'Danh mục nguồn vốn theo năm';

CREATE TABLE kveth.dmhdsn (
    ma_dv2   varchar(30)  NOT NULL,
    nam      integer      NOT NULL,
    ma_hieu  varchar(30)  NOT NULL,
    id       bigint       NOT NULL DEFAULT nextval('kveth.g_id') UNIQUE,
    ten_hieu varchar(360),
    ten_rg   varchar(100),
    chitiet  varchar(1),
    PRIMARY KEY (ma_dv2, nam, ma_hieu)
);
COMMENT ON TABLE kveth.dmhdsn IS 'Danh mục hoạt động sự nghiệp theo năm';
COMMENT ON COLUMN kveth.dmhdsn.ten_rg IS 'Tên rút gọn';

CREATE TABLE kveth.dmmucchi (
    ma_dv2   varchar(30)  NOT NULL,
    nam      integer      NOT NULL,
    ma_hieu  varchar(30)  NOT NULL,
    ten_hieu varchar(360),
    ma_hieu1 varchar(30),
    chitiet  varchar(1),
    nhom_tn  varchar(30),
    chk      smallint,
    PRIMARY KEY (ma_dv2, nam, ma_hieu)
);
COMMENT ON TABLE kveth.dmmucchi IS 'Danh mục mục, tiểu mục chi theo năm; các năm có dòng ở đây là các năm làm việc của đơn vị';
COMMENT ON COLUMN kveth.dmmucchi.ma_hieu1 IS 'Mục cha (trống ở mục cấp trên cùng)';
COMMENT ON COLUMN kveth.dmmucchi.chitiet IS 'C dòng chi tiết, K dòng tiêu đề hoặc tổng';
COMMENT ON COLUMN kveth.dmmucchi.nhom_tn IS 'Nhóm';
COMMENT ON COLUMN kveth.dmmucchi.chk IS 'Đánh dấu chọn (0/1)';

-- LIKE ... INCLUDING ALL also takes the key and the column comments.
CREATE TABLE kveth.dmmucthu (LIKE kveth.dmmucchi INCLUDING ALL);
COMMENT ON TABLE kveth.dmmucthu IS 'Danh mục mục, tiểu mục thu theo năm';

-- Fees share the item catalogues' shape: the same lookups and labels serve both.
CREATE TABLE kveth.dmplp (LIKE kveth.dmmucchi INCLUDING ALL);
COMMENT ON TABLE kveth.dmplp IS 'Danh mục phí, lệ phí theo năm';

CREATE TABLE kveth.dmnkpk (
    ma_dv2   varchar(30)  NOT NULL,
    nam      integer      NOT NULL,
    ma_hieu  varchar(30)  NOT NULL,
    ten_hieu varchar(360),
    chitiet  varchar(1),
    PRIMARY KEY (ma_dv2, nam, ma_hieu)
);
COMMENT ON TABLE kveth.dmnkpk IS 'Danh mục nguồn kinh phí khác theo năm';
COMMENT ON COLUMN kveth.dmnkpk.chitiet IS 'C dòng chi tiết, K dòng tiêu đề hoặc tổng';

-- A group is the concatenation of "+" code ";" tokens of detail funding sources, e.g. '+12;+13;'.
CREATE TABLE kveth.kbnkp (
    ma_dv2 varchar(30)  NOT NULL,
    nam    integer      NOT NULL,
    ma1    text,
    ma2    text,
    ma3    text,
    ma4    text,
    ma5    text,
    ma6    text,
    PRIMARY KEY (ma_dv2, nam)
);
COMMENT ON TABLE kveth.kbnkp IS 'Khai báo nhóm nguồn kinh phí của đơn vị theo năm';
COMMENT ON COLUMN kveth.kbnkp.ma1 IS 'Ngân sách cấp bằng dự toán';
COMMENT ON COLUMN kveth.kbnkp.ma2 IS 'Ngân sách cấp bằng lệnh chi';
COMMENT ON COLUMN kveth.kbnkp.ma3 IS 'Tài trợ';
COMMENT ON COLUMN kveth.kbnkp.ma4 IS 'Khác';
COMMENT ON COLUMN kveth.kbnkp.ma5 IS 'Phí lệ phí phải ghi thu, ghi chi';
COMMENT ON COLUMN kveth.kbnkp.ma6 IS 'Phí lệ phí không phải ghi thu, ghi chi';

-- Tick columns of the settlement pickers are cast to this domain.
CREATE DOMAIN kveth.dm_bac AS smallint;
COMMENT ON DOMAIN kveth.dm_bac IS 'Số nguyên nhỏ dùng cho cấp và dấu chọn (0/1)';
