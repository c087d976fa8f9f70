-- Default system variables, shared by all units: a unit's first working year starts with them and the
-- structure update adds those a unit's year lacks. A unit's own value is never overwritten.
CREATE TABLE kveth.sysvar_chuan (
    varname  varchar(30) NOT NULL PRIMARY KEY,
    vartype  varchar(2),
    varvalue text
);
COMMENT ON TABLE kveth.sysvar_chuan IS
    'Giá trị mặc định của tham số hệ thống (chức danh người ký ...): năm làm việc đầu tiên của một đơn vị nhận các tham số này';
