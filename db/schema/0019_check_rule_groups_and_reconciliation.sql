-- The cross-check rules serve several checks: each rule belongs to a group (the data check keeps reading only
-- its own, KTSL), compares a line either with a line or with the total of a table (the part-II total of a
-- settlement report, say), and names the stored table of each side (the financial statements by default).
-- Rules are data: more can be loaded without a program change.
ALTER TABLE kveth.dmkiemtra
    ADD COLUMN nhom      varchar(10) NOT NULL DEFAULT 'KTSL',
    ADD COLUMN kieu      varchar(1)  NOT NULL DEFAULT 'D' CHECK (kieu IN ('D', 'T')),
    ADD COLUMN ma_kt     varchar(30),
    ADD COLUMN bang_trai varchar(30) NOT NULL DEFAULT 'b0tc',
    ADD COLUMN bang_phai varchar(30) NOT NULL DEFAULT 'b0tc';
ALTER TABLE kveth.dmkiemtra ALTER COLUMN ma_ct_phai DROP NOT NULL;
ALTER TABLE kveth.dmkiemtra DROP CONSTRAINT dmkiemtra_cot_trai_check;
ALTER TABLE kveth.dmkiemtra DROP CONSTRAINT dmkiemtra_cot_phai_check;
ALTER TABLE kveth.dmkiemtra
    ADD CONSTRAINT dmkiemtra_bang_check CHECK (
        bang_trai IN ('b0tc', 'b0qtp1', 'b014qtp1', 'b018qtp1', 'b0qtp2', 'b014qtp2', 'b018qtp2', 'b06bh')
        AND bang_phai IN ('b0tc', 'b0qtp1', 'b014qtp1', 'b018qtp1', 'b0qtp2', 'b014qtp2', 'b018qtp2', 'b06bh')),
    -- each table offers its own amount columns
    ADD CONSTRAINT dmkiemtra_cot_check CHECK (
        (CASE WHEN bang_trai = 'b0tc' THEN cot_trai IN ('so_dau', 'so_cuoi')
              WHEN bang_trai LIKE '%p1' THEN cot_trai IN ('tien', 'tien_dv')
              WHEN bang_trai LIKE '%p2' THEN cot_trai IN ('tong_ps', 'tong_lk')
              ELSE cot_trai IN ('so_ps', 'so_lk', 'so_ps_dv') END)
        AND (CASE WHEN bang_phai = 'b0tc' THEN cot_phai IN ('so_dau', 'so_cuoi')
                  WHEN bang_phai LIKE '%p1' THEN cot_phai IN ('tien', 'tien_dv')
                  WHEN bang_phai LIKE '%p2' THEN cot_phai IN ('tong_ps', 'tong_lk')
                  ELSE cot_phai IN ('so_ps', 'so_lk', 'so_ps_dv') END)),
    ADD CONSTRAINT dmkiemtra_dong_phai_check CHECK (kieu = 'T' OR ma_ct_phai IS NOT NULL);
CREATE INDEX dmkiemtra_nhom ON kveth.dmkiemtra (nhom);
COMMENT ON COLUMN kveth.dmkiemtra.nhom IS 'Nhóm quy tắc: KTSL (kiểm tra số liệu khi nhận báo cáo), KT99, KT107 (các báo cáo kiểm tra)';
COMMENT ON COLUMN kveth.dmkiemtra.kieu IS 'D: dòng so với dòng; T: dòng so với tổng cả bảng của vế phải (ma_ct_phai không dùng)';
COMMENT ON COLUMN kveth.dmkiemtra.ma_kt IS 'Mã kiểm tra in trên báo cáo (trống: id)';
COMMENT ON COLUMN kveth.dmkiemtra.bang_trai IS 'Bảng số liệu của vế trái: b0tc (báo cáo tài chính), b0qtp1, b014qtp1, b018qtp1 (phần I, dòng theo ma_hieu của mẫu), b0qtp2, b014qtp2, b018qtp2 (phần II, dòng theo mục), b06bh';
COMMENT ON COLUMN kveth.dmkiemtra.bang_phai IS 'Bảng số liệu của vế phải (như bang_trai)';
COMMENT ON COLUMN kveth.dmkiemtra.cot_trai IS 'Cột của vế trái: so_dau, so_cuoi (b0tc); tien, tien_dv (phần I); tong_ps, tong_lk (phần II); so_ps, so_lk, so_ps_dv (b06bh)';
COMMENT ON COLUMN kveth.dmkiemtra.cot_phai IS 'Cột của vế phải (như cot_trai)';

-- The contents of the reconciliation of internal transactions between units: the names of its two sides and
-- the lines of the supplementary information B01/BSTT (part 2) that hold them.
CREATE TABLE kveth.dmdcsl (
    ma_hieu  varchar(30)  NOT NULL PRIMARY KEY,
    ten_ma1  varchar(360),
    ten_ma2  varchar(360),
    ma_bc    varchar(30)  NOT NULL DEFAULT 'B01BSTT2',
    ma_dong1 varchar(30)  NOT NULL,
    ma_dong2 varchar(30)  NOT NULL
);
COMMENT ON TABLE kveth.dmdcsl IS 'Nội dung đối chiếu số liệu giao dịch nội bộ (dữ liệu cài đặt)';
COMMENT ON COLUMN kveth.dmdcsl.ma_hieu IS 'Mã nội dung (01 ... 07)';
COMMENT ON COLUMN kveth.dmdcsl.ten_ma1 IS 'Tên vế thứ nhất';
COMMENT ON COLUMN kveth.dmdcsl.ten_ma2 IS 'Tên vế thứ hai';
COMMENT ON COLUMN kveth.dmdcsl.ma_bc IS 'Báo cáo đã lưu (b0tc) chứa hai vế';
COMMENT ON COLUMN kveth.dmdcsl.ma_dong1 IS 'Mã số (ma_hieu) của dòng vế thứ nhất';
COMMENT ON COLUMN kveth.dmdcsl.ma_dong2 IS 'Mã số (ma_hieu) của dòng vế thứ hai';
