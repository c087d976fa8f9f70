-- Standard catalogues beside the expense items: revenue items, accounts, budget classifications and
-- funding sources, shared by all units. The structure update adds their rows to a unit's year when it
-- lacks them; the lists are loaded as the Ministry publishes them.
CREATE TABLE kveth.dmmucthu_chuan (LIKE kveth.dmmucchi_chuan INCLUDING ALL);
COMMENT ON TABLE kveth.dmmucthu_chuan IS 'Mục thu chuẩn của mục lục ngân sách nhà nước';

CREATE TABLE kveth.dmtk_chuan (
    ma_hieu    varchar(8)   NOT NULL PRIMARY KEY,
    ten_hieu   varchar(100) NOT NULL,
    loai_tk    varchar(1),
    tk_du_ncl  varchar(1),
    trong_bang smallint,
    bac_tk     smallint
);
COMMENT ON TABLE kveth.dmtk_chuan IS 'Hệ thống tài khoản chuẩn';

CREATE TABLE kveth.dmlk_chuan (
    ma_hieu  varchar(30)  NOT NULL PRIMARY KEY,
    ten_hieu varchar(360) NOT NULL,
    ma_me    varchar(30)
);
COMMENT ON TABLE kveth.dmlk_chuan IS 'Loại khoản chuẩn của mục lục ngân sách nhà nước';

CREATE TABLE kveth.dmnkp_chuan (
    ma_hieu  varchar(30)  NOT NULL PRIMARY KEY,
    ten_hieu varchar(360) NOT NULL,
    chitiet  varchar(1)
);
COMMENT ON TABLE kveth.dmnkp_chuan IS 'Nguồn kinh phí chuẩn';
