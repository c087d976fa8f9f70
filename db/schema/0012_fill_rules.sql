-- Rules that derive a statement's amounts from another report of the same unit: the B03b fetch and the B05
-- fetch from the trial balance add, per target cell, the signed source amounts the rules name.
CREATE TABLE kveth.dmquytac_lay (
    ma_bc_dich  varchar(30) NOT NULL,
    ma_ct_dich  varchar(30) NOT NULL,
    cot_dich    varchar(10) NOT NULL CHECK (cot_dich IN ('so_dau', 'so_cuoi', 'so_tru', 'tk411', 'tk413', 'tk421',
                                                         'tk4311', 'tk4318', 'tk4681', 'tk4688')),
    nguon       varchar(4)  NOT NULL CHECK (nguon IN ('B0TC', 'CDTK')),
    ma_bc_nguon varchar(30) NOT NULL,
    ma_nguon    varchar(30) NOT NULL,
    cot_nguon   varchar(10) NOT NULL CHECK (cot_nguon IN ('so_dau', 'so_cuoi', 'du_no1', 'du_co1', 'ps_no', 'ps_co',
                                                          'lk_no', 'lk_co')),
    dau         smallint    NOT NULL CHECK (dau IN (1, -1)),
    -- the fills look rules up by report, source and source code
    PRIMARY KEY (ma_bc_dich, nguon, ma_nguon, ma_ct_dich, cot_dich, ma_bc_nguon, cot_nguon, dau)
);
COMMENT ON TABLE kveth.dmquytac_lay IS 'Quy tắc lấy số liệu: mỗi dòng cộng (dau = 1) hoặc trừ (dau = -1) một số liệu nguồn vào một ô của báo cáo đích';
COMMENT ON COLUMN kveth.dmquytac_lay.ma_ct_dich IS 'Khóa dòng (ma_ct) của báo cáo đích';
COMMENT ON COLUMN kveth.dmquytac_lay.nguon IS 'B0TC: dòng báo cáo tài chính của đơn vị; CDTK: bảng cân đối tài khoản';
COMMENT ON COLUMN kveth.dmquytac_lay.ma_bc_nguon IS 'Mã báo cáo nguồn (B01TC, B02TC ...; CDTK)';
COMMENT ON COLUMN kveth.dmquytac_lay.ma_nguon IS 'B0TC: mã số dòng (ma_hieu); CDTK: đầu số tài khoản';
