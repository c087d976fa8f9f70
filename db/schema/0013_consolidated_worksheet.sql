-- The consolidating unit's own worksheet S02/BTH, the template flag for hand-keyed sums, and the map that
-- says from which stored reports of a unit a consolidated line takes its figures.

ALTER TABLE kveth.dmmaubctc ADD COLUMN editcong varchar(1);
COMMENT ON COLUMN kveth.dmmaubctc.editcong IS 'S02/BTH: C = số liệu hợp cộng của dòng được nhập tay';

CREATE TABLE kveth.s02bth (
    id          bigint        NOT NULL DEFAULT nextval('kveth.g_id') PRIMARY KEY,
    ma_dv2      varchar(30)   NOT NULL,
    nam         integer       NOT NULL,
    qui         smallint      NOT NULL DEFAULT 0,
    ma_dv       varchar(30),
    ma_ct       varchar(30)   NOT NULL,
    stt         varchar(30),
    ten_hieu    varchar(500),
    ma_hieu     varchar(30),
    chitiet     varchar(1),
    so_cong     numeric(20,2) DEFAULT 0,
    so_tru      numeric(20,2) DEFAULT 0,
    editcong    varchar(1),
    ma_hieux    varchar(30),
    thuyet_minh varchar(30),
    kieuin      varchar(3),
    CONSTRAINT s02bth_line UNIQUE (ma_dv2, nam, ma_ct)
);
COMMENT ON TABLE kveth.s02bth IS 'S02/BTH: bảng tổng hợp các chỉ tiêu báo cáo tài chính của đơn vị tổng hợp, một dòng mỗi chỉ tiêu trong năm';
COMMENT ON COLUMN kveth.s02bth.ma_ct IS 'Khóa dòng của mẫu S02BTH; các dòng được xếp theo ma_ct';
COMMENT ON COLUMN kveth.s02bth.ma_hieu IS 'Mã số của chỉ tiêu trên B01/BCTC mà dòng này thay';
COMMENT ON COLUMN kveth.s02bth.chitiet IS 'K = dòng tính tổng hoặc tiêu đề, không nhập';
COMMENT ON COLUMN kveth.s02bth.so_cong IS 'Số liệu hợp cộng của các đơn vị';
COMMENT ON COLUMN kveth.s02bth.so_tru IS 'Số liệu giao dịch nội bộ phải loại trừ';
COMMENT ON COLUMN kveth.s02bth.editcong IS 'C = số liệu hợp cộng được nhập tay';

-- The consolidated lines of one statement are unique on their template line: a second creation can only
-- wait and find them.
CREATE UNIQUE INDEX b0tcth_line ON kveth.b0tcth (ma_dv2, nam, ma_bc, ma_ct);

CREATE TABLE kveth.dmnguonth (
    ma_bc_th    varchar(30) NOT NULL,
    ma_bc_nguon varchar(30) NOT NULL,
    uu_tien     smallint    NOT NULL,
    khop        varchar(7)  NOT NULL CHECK (khop IN ('ma_ct', 'ma_hieu')),
    PRIMARY KEY (ma_bc_th, ma_bc_nguon),
    UNIQUE (ma_bc_th, uu_tien)
);
COMMENT ON TABLE kveth.dmnguonth IS 'Nguồn số liệu tổng hợp: với mỗi đơn vị, dòng tổng hợp lấy từ báo cáo nguồn có uu_tien nhỏ nhất mà đơn vị đã lưu';
COMMENT ON COLUMN kveth.dmnguonth.ma_bc_th IS 'Báo cáo tổng hợp (đích)';
COMMENT ON COLUMN kveth.dmnguonth.ma_bc_nguon IS 'Báo cáo của đơn vị được cộng vào';
COMMENT ON COLUMN kveth.dmnguonth.uu_tien IS 'Thứ tự chọn: 1 trước, 2 khi đơn vị không có báo cáo thứ 1';
COMMENT ON COLUMN kveth.dmnguonth.khop IS 'Dòng nguồn khớp dòng đích theo ma_ct hoặc ma_hieu';
