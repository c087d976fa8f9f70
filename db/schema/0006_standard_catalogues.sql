-- Standard catalogues of the State budget classification, shared by all units: a unit's first working year
-- starts from them.
CREATE TABLE kveth.dmmucchi_chuan (
    ma_hieu  varchar(30)  NOT NULL PRIMARY KEY,
    ten_hieu varchar(360) NOT NULL,
    ma_hieu1 varchar(30),
    chitiet  varchar(1)
);
COMMENT ON TABLE kveth.dmmucchi_chuan IS
    'Mục chi chuẩn của mục lục ngân sách nhà nước: năm làm việc đầu tiên của một đơn vị được tạo từ danh mục này';
