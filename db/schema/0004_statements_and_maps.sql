-- Report templates, financial-statement lines and the code maps of received units.
-- Amounts are exact decimals (VND, two places kept for converted figures).

CREATE TABLE kveth.dmmaubctc (
    ma_bc       varchar(30)  NOT NULL,
    ma_ct       varchar(30)  NOT NULL,
    stt         varchar(30),
    ten_hieu    varchar(500),
    ma_hieu     varchar(30),
    kieuin      varchar(3),
    chitiet     varchar(1),
    congthuc    varchar(360),
    khongin     boolean,
    cot_tc      varchar(1),
    ma_hieux    varchar(30),
    ma_ct0      varchar(30),
    thuyet_minh varchar(30),
    PRIMARY KEY (ma_bc, ma_ct)
);
COMMENT ON TABLE kveth.dmmaubctc IS 'Mẫu các báo cáo tài chính: các dòng của từng báo cáo (dữ liệu cài đặt)';
COMMENT ON COLUMN kveth.dmmaubctc.ma_bc IS 'Mã báo cáo (B01TC, B02TC, B03TC, B04TC ...)';
COMMENT ON COLUMN kveth.dmmaubctc.ma_ct IS 'Khóa dòng; các dòng được xếp theo ma_ct';
COMMENT ON COLUMN kveth.dmmaubctc.stt IS 'Số thứ tự in';
COMMENT ON COLUMN kveth.dmmaubctc.ma_hieu IS 'Mã số của dòng; công thức gọi dòng theo mã này';
COMMENT ON COLUMN kveth.dmmaubctc.kieuin IS 'Kiểu in';
COMMENT ON COLUMN kveth.dmmaubctc.chitiet IS 'K = dòng tính tổng hoặc tiêu đề, không nhập';
COMMENT ON COLUMN kveth.dmmaubctc.congthuc IS 'Công thức: các số hạng dấu + mã dòng, mỗi số hạng kết thúc bằng ";" (ví dụ +110;+120;-130;)';
COMMENT ON COLUMN kveth.dmmaubctc.khongin IS 'Dòng không hiện';
COMMENT ON COLUMN kveth.dmmaubctc.cot_tc IS 'Dòng có đánh dấu này không hiện trong thuyết minh tổng hợp';

CREATE TABLE kveth.dmmaubc_d (
    ma_bc    varchar(30)  NOT NULL,
    ma_ct    varchar(30)  NOT NULL,
    stt      varchar(30),
    ten_hieu varchar(500),
    ma_hieu  varchar(30),
    kieuin   varchar(3),
    chitiet  varchar(1),
    congthuc varchar(360),
    ma_nam   varchar(30),
    ma_ps    varchar(30),
    ma_truoc varchar(30),
    PRIMARY KEY (ma_bc, ma_ct)
);
COMMENT ON TABLE kveth.dmmaubc_d IS 'Mẫu các báo cáo quyết toán: các dòng của từng báo cáo (dữ liệu cài đặt)';
COMMENT ON COLUMN kveth.dmmaubc_d.ma_hieu IS 'Mã số của dòng; công thức gọi dòng theo mã này';
COMMENT ON COLUMN kveth.dmmaubc_d.chitiet IS 'K = dòng tính tổng hoặc tiêu đề, không nhập';
COMMENT ON COLUMN kveth.dmmaubc_d.congthuc IS 'Công thức: các số hạng dấu + mã dòng, mỗi số hạng kết thúc bằng ";"';
COMMENT ON COLUMN kveth.dmmaubc_d.ma_nam IS 'Dòng nguồn của số lũy kế từ đầu năm';
COMMENT ON COLUMN kveth.dmmaubc_d.ma_ps IS 'Dòng phát sinh trong kỳ';
COMMENT ON COLUMN kveth.dmmaubc_d.ma_truoc IS 'Dòng lũy kế kỳ trước';

-- Not unique on the report row key: the notes may hold several lines of one ma_ct (one per customer);
-- the creation functions keep a statement from being made twice. Rows are written back by id.
CREATE TABLE kveth.b0tc (
    id          bigint        NOT NULL DEFAULT nextval('kveth.g_id') PRIMARY KEY,
    ma_dv2      varchar(30)   NOT NULL,
    nam         integer       NOT NULL,
    qui         smallint      NOT NULL DEFAULT 0 CHECK (qui BETWEEN 0 AND 4),
    ma_dv       varchar(30)   NOT NULL,
    ma_bc       varchar(30)   NOT NULL,
    ma_ct       varchar(30)   NOT NULL,
    stt         varchar(30),
    ten_hieu    varchar(500),
    ma_hieu     varchar(30),
    chitiet     varchar(1),
    congthuc    varchar(360),
    so_dau      numeric(20,2),
    so_cuoi     numeric(20,2),
    cot1        numeric(20,2),
    cot2        numeric(20,2),
    cot3        numeric(20,2),
    cot4        numeric(20,2),
    cot5        numeric(20,2),
    cot6        numeric(20,2),
    cot7        numeric(20,2),
    cot8        numeric(20,2),
    cot9        numeric(20,2),
    tong_cong   numeric(20,2),
    du_dau      numeric(20,2),
    tk411       numeric(20,2),
    tk413       numeric(20,2),
    tk421       numeric(20,2),
    tk4311      numeric(20,2),
    tk4318      numeric(20,2),
    tk4681      numeric(20,2),
    tk4688      numeric(20,2),
    cot_tc      varchar(1),
    ma_kh       varchar(30),
    ten_kh      varchar(360),
    ma_hieux    varchar(30),
    ma_ct0      varchar(30),
    thuyet_minh varchar(30),
    kieuin      varchar(3)
);
CREATE INDEX b0tc_report ON kveth.b0tc (ma_dv2, nam, ma_bc, ma_dv, qui, ma_ct);
COMMENT ON TABLE kveth.b0tc IS 'Các dòng báo cáo tài chính của các đơn vị cấp dưới';
COMMENT ON COLUMN kveth.b0tc.qui IS 'Quý 1 đến 4; 0 là cả năm';
COMMENT ON COLUMN kveth.b0tc.ma_dv IS 'Đơn vị cấp dưới (dmdv.ma_hieu)';
COMMENT ON COLUMN kveth.b0tc.ma_bc IS 'Mã báo cáo (B01TC, B02TC, B03TC, B03BTC, B04TC, B04ATC, B05TC, C08 ...)';
COMMENT ON COLUMN kveth.b0tc.ma_ct IS 'Khóa dòng của mẫu; các dòng được xếp theo ma_ct';
COMMENT ON COLUMN kveth.b0tc.chitiet IS 'K = dòng tính tổng hoặc tiêu đề, không nhập';
COMMENT ON COLUMN kveth.b0tc.congthuc IS 'Công thức: các số hạng dấu + mã dòng, mỗi số hạng kết thúc bằng ";"';
COMMENT ON COLUMN kveth.b0tc.so_dau IS 'Số đầu năm (B01) hoặc năm trước (B02, B03)';
COMMENT ON COLUMN kveth.b0tc.so_cuoi IS 'Số cuối năm (B01) hoặc năm nay (B02, B03)';
COMMENT ON COLUMN kveth.b0tc.cot1 IS 'Cột chi tiết của thuyết minh; nghĩa tùy phần thuyết minh (cot1 ... cot9)';
COMMENT ON COLUMN kveth.b0tc.tong_cong IS 'Tổng cộng của dòng thuyết minh';
COMMENT ON COLUMN kveth.b0tc.tk411 IS 'B05: vốn góp';
COMMENT ON COLUMN kveth.b0tc.tk413 IS 'B05: chênh lệch tỷ giá';
COMMENT ON COLUMN kveth.b0tc.tk421 IS 'B05: thặng dư/thâm hụt lũy kế';
COMMENT ON COLUMN kveth.b0tc.tk4311 IS 'B05: quỹ phát triển hoạt động sự nghiệp';
COMMENT ON COLUMN kveth.b0tc.tk4318 IS 'B05: quỹ khác';
COMMENT ON COLUMN kveth.b0tc.tk4681 IS 'B05: kinh phí cải cách tiền lương';
COMMENT ON COLUMN kveth.b0tc.tk4688 IS 'B05: kinh phí khác mang sang năm sau';
COMMENT ON COLUMN kveth.b0tc.ma_kh IS 'Mã khách hàng';
COMMENT ON COLUMN kveth.b0tc.ten_kh IS 'Tên khách hàng';

CREATE TABLE kveth.b0tcth (
    id          bigint        NOT NULL DEFAULT nextval('kveth.g_id') PRIMARY KEY,
    ma_dv2      varchar(30)   NOT NULL,
    nam         integer       NOT NULL,
    ma_bc       varchar(30)   NOT NULL,
    ma_ct       varchar(30)   NOT NULL,
    stt         varchar(30),
    ten_hieu    varchar(500),
    ma_hieu     varchar(30),
    chitiet     varchar(1),
    congthuc    varchar(360),
    so_dau      numeric(20,2),
    so_cuoi     numeric(20,2),
    cot_tc      varchar(1),
    ma_hieux    varchar(30),
    thuyet_minh varchar(30),
    kieuin      varchar(3)
);
CREATE INDEX b0tcth_report ON kveth.b0tcth (ma_dv2, nam, ma_bc, ma_ct);
COMMENT ON TABLE kveth.b0tcth IS 'Các dòng B03/BCTC-TH và B04/BCTC-TH của chính đơn vị tổng hợp (không theo đơn vị, không theo quý)';
COMMENT ON COLUMN kveth.b0tcth.ma_bc IS 'B03TCTH hoặc B04TCTH';
COMMENT ON COLUMN kveth.b0tcth.cot_tc IS 'Dòng có đánh dấu này không hiện và không được công thức tính';

-- Map sets belong to the sending unit (ma_dv) and year, not to a consolidating unit.
CREATE TABLE expdv.lk_map (
    ma_dv      varchar(30)  NOT NULL,
    nam        integer      NOT NULL,
    ma_hieu_dv varchar(30)  NOT NULL,
    ma_chuan   varchar(30),
    ma_clk     varchar(30),
    rcount     bigint,
    PRIMARY KEY (ma_dv, nam, ma_hieu_dv)
);
COMMENT ON TABLE expdv.lk_map IS 'Chuyển mã loại khoản của đơn vị gửi sang loại khoản chuẩn';
COMMENT ON COLUMN expdv.lk_map.ma_dv IS 'Đơn vị gửi báo cáo';
COMMENT ON COLUMN expdv.lk_map.ma_hieu_dv IS 'Loại khoản của đơn vị';
COMMENT ON COLUMN expdv.lk_map.ma_chuan IS 'Loại khoản chuẩn';
COMMENT ON COLUMN expdv.lk_map.rcount IS 'Khác NULL ở dòng đầu khi người sử dụng phải chuyển mã';

CREATE TABLE expdv.tk_map (
    ma_dv       varchar(30)  NOT NULL,
    nam         integer      NOT NULL,
    ma_hieu_dv  varchar(30)  NOT NULL,
    ten_hieu_dv varchar(200),
    ma_chuan    varchar(30),
    rcount      bigint,
    PRIMARY KEY (ma_dv, nam, ma_hieu_dv)
);
COMMENT ON TABLE expdv.tk_map IS 'Chuyển số hiệu tài khoản của đơn vị gửi sang tài khoản chuẩn';
COMMENT ON COLUMN expdv.tk_map.ma_dv IS 'Đơn vị gửi báo cáo';
COMMENT ON COLUMN expdv.tk_map.ma_hieu_dv IS 'Tài khoản của đơn vị';
COMMENT ON COLUMN expdv.tk_map.ten_hieu_dv IS 'Tên tài khoản của đơn vị';
COMMENT ON COLUMN expdv.tk_map.ma_chuan IS 'Tài khoản chuẩn';
COMMENT ON COLUMN expdv.tk_map.rcount IS 'Khác NULL ở dòng đầu khi người sử dụng phải chuyển mã';

CREATE TABLE expdv.muc_map (
    ma_dv      varchar(30)  NOT NULL,
    nam        integer      NOT NULL,
    ma_hieu_dv varchar(30)  NOT NULL,
    ma_chuan   varchar(30),
    rcount     bigint,
    PRIMARY KEY (ma_dv, nam, ma_hieu_dv)
);
COMMENT ON TABLE expdv.muc_map IS 'Chuyển mã mục, tiểu mục của đơn vị gửi sang mục chuẩn';
COMMENT ON COLUMN expdv.muc_map.ma_dv IS 'Đơn vị gửi báo cáo';
COMMENT ON COLUMN expdv.muc_map.ma_hieu_dv IS 'Mục, tiểu mục của đơn vị';
COMMENT ON COLUMN expdv.muc_map.ma_chuan IS 'Mục chuẩn';
COMMENT ON COLUMN expdv.muc_map.rcount IS 'Khác NULL ở dòng đầu khi người sử dụng phải chuyển mã';
