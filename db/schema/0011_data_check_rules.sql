-- Cross-checks between lines of the stored financial statements, run by the data check besides each
-- statement's own formulas. A rule compares one column of one line with one column of another line.
CREATE TABLE kveth.dmkiemtra (
    id           bigint       NOT NULL DEFAULT nextval('kveth.g_id') PRIMARY KEY,
    mo_ta        varchar(500) NOT NULL,
    ma_bc_trai   varchar(30)  NOT NULL,
    ma_ct_trai   varchar(30)  NOT NULL,
    cot_trai     varchar(10)  NOT NULL DEFAULT 'so_cuoi' CHECK (cot_trai IN ('so_dau', 'so_cuoi')),
    toan_tu      varchar(2)   NOT NULL DEFAULT '=' CHECK (toan_tu IN ('=', '<>', '<', '<=', '>', '>=')),
    ma_bc_phai   varchar(30)  NOT NULL,
    ma_ct_phai   varchar(30)  NOT NULL,
    cot_phai     varchar(10)  NOT NULL DEFAULT 'so_cuoi' CHECK (cot_phai IN ('so_dau', 'so_cuoi'))
);
COMMENT ON TABLE kveth.dmkiemtra IS 'Các quy tắc kiểm tra chéo giữa các dòng báo cáo tài chính (dữ liệu cài đặt)';
COMMENT ON COLUMN kveth.dmkiemtra.mo_ta IS 'Mô tả lỗi hiện ra khi quy tắc không thỏa';
COMMENT ON COLUMN kveth.dmkiemtra.ma_bc_trai IS 'Báo cáo của vế trái (B01TC, B02TC, B03ATC, B04TC, B05TC)';
COMMENT ON COLUMN kveth.dmkiemtra.ma_ct_trai IS 'Dòng của vế trái: mã số (ma_hieu); với B04TC là ma_ct';
COMMENT ON COLUMN kveth.dmkiemtra.cot_trai IS 'Cột của vế trái: so_dau hoặc so_cuoi';
COMMENT ON COLUMN kveth.dmkiemtra.toan_tu IS 'Phép so sánh vế trái với vế phải: =, <>, <, <=, >, >=';
COMMENT ON COLUMN kveth.dmkiemtra.ma_bc_phai IS 'Báo cáo của vế phải';
COMMENT ON COLUMN kveth.dmkiemtra.ma_ct_phai IS 'Dòng của vế phải: mã số (ma_hieu); với B04TC là ma_ct';
COMMENT ON COLUMN kveth.dmkiemtra.cot_phai IS 'Cột của vế phải: so_dau hoặc so_cuoi';
