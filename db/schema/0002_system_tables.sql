-- National unit list, users, groups, rights, menu, report catalogue and system parameters.
-- Codes are varchar with the lengths the forms use; flags keep the small integers the program compares with 1.

CREATE TABLE public.dmdv (
    ma_dv2     varchar(30) NOT NULL PRIMARY KEY,
    ma_sdvsdns varchar(30),
    ma_tinh    varchar(30),
    ten_cq1    varchar(250),
    ten_cq2    varchar(250),
    ten_cq1e   varchar(250),
    ten_cq2e   varchar(250)
);
COMMENT ON TABLE public.dmdv IS 'Danh mục đơn vị toàn quốc: mỗi đơn vị tổng hợp (ma_dv2) có thể đăng nhập chương trình';
COMMENT ON COLUMN public.dmdv.ma_sdvsdns IS 'Mã số đơn vị sử dụng ngân sách';
COMMENT ON COLUMN public.dmdv.ma_tinh IS 'Mã tỉnh';
COMMENT ON COLUMN public.dmdv.ten_cq1 IS 'Tên cơ quan cấp trên';
COMMENT ON COLUMN public.dmdv.ten_cq2 IS 'Tên đơn vị';
COMMENT ON COLUMN public.dmdv.ten_cq1e IS 'Tên cơ quan cấp trên bằng tiếng Anh';
COMMENT ON COLUMN public.dmdv.ten_cq2e IS 'Tên đơn vị bằng tiếng Anh';

CREATE TABLE kveth.users (
    ma_dv2     varchar(30)  NOT NULL,
    username   varchar(30)  NOT NULL,
    ho_ten     varchar(100),
    useradmin  smallint     DEFAULT 0,
    userpass   varchar(100),
    usergroup  varchar(30),
    dev        smallint     DEFAULT 0,
    userid     bigint       NOT NULL DEFAULT nextval('kveth.g_id') UNIQUE,
    hmd5       varchar(100),
    pwhash     text,
    sai_mk     integer      DEFAULT 0,
    khoa       boolean      DEFAULT false,
    ngay_doimk timestamptz,
    PRIMARY KEY (ma_dv2, username)
);
COMMENT ON TABLE kveth.users IS 'Người sử dụng của từng đơn vị tổng hợp';
COMMENT ON COLUMN kveth.users.username IS 'Tên đăng nhập (chữ hoa)';
COMMENT ON COLUMN kveth.users.useradmin IS '1 = quản trị hệ thống';
COMMENT ON COLUMN kveth.users.userpass IS 'Luôn để trống: mật khẩu không bao giờ được lưu';
COMMENT ON COLUMN kveth.users.usergroup IS 'Mã nhóm người sử dụng (usergroups.ma_hieu)';
COMMENT ON COLUMN kveth.users.dev IS '1 = tài khoản của người phát triển';
COMMENT ON COLUMN kveth.users.hmd5 IS 'Băm MD5 cũ của mật khẩu (hex chữ thường); chỉ nhận một lần khi đăng nhập rồi thay bằng pwhash';
COMMENT ON COLUMN kveth.users.pwhash IS 'Băm Argon2id của mật khẩu (chuỗi crypto_pwhash_str)';
COMMENT ON COLUMN kveth.users.sai_mk IS 'Số lần nhập sai mật khẩu liên tiếp';
COMMENT ON COLUMN kveth.users.khoa IS 'Tài khoản bị khóa';
COMMENT ON COLUMN kveth.users.ngay_doimk IS 'Lần đổi mật khẩu gần nhất';

-- The user forms never set userid, and a written-back new row may carry it as an explicit NULL.
CREATE FUNCTION kveth.users_fill_userid() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    -- give a new user an id from the program's sequence when the writer left it empty
    IF NEW.userid IS NULL THEN
        NEW.userid := nextval('kveth.g_id');
    END IF;
    RETURN NEW;
END
$$;
COMMENT ON FUNCTION kveth.users_fill_userid() IS 'Cấp userid từ dãy số g_id cho người sử dụng mới khi chưa có';
CREATE TRIGGER users_fill_userid BEFORE INSERT ON kveth.users
    FOR EACH ROW EXECUTE FUNCTION kveth.users_fill_userid();

CREATE TABLE kveth.usergroups (
    ma_dv2    varchar(30)  NOT NULL,
    ma_hieu   varchar(30)  NOT NULL,
    ten_hieu  varchar(100),
    isadmin   smallint     DEFAULT 0,
    ug_sys    integer      DEFAULT 0,
    PRIMARY KEY (ma_dv2, ma_hieu)
);
COMMENT ON TABLE kveth.usergroups IS 'Nhóm người sử dụng của từng đơn vị tổng hợp';
COMMENT ON COLUMN kveth.usergroups.isadmin IS '1 = nhóm quản trị hệ thống';
COMMENT ON COLUMN kveth.usergroups.ug_sys IS '1 = nhóm có sẵn của hệ thống, không xóa được';

CREATE TABLE kveth.menud (
    id        bigint       NOT NULL PRIMARY KEY,
    pid       bigint,
    caption   varchar(360),
    enabled   integer,
    baseright smallint,
    mnname    varchar(50),
    mnname0   varchar(50),
    method    varchar(100),
    iconfile  varchar(255),
    khongsd   smallint,
    iconres   varchar(100)
);
COMMENT ON TABLE kveth.menud IS 'Thực đơn chính của chương trình (dữ liệu cài đặt)';
COMMENT ON COLUMN kveth.menud.id IS 'Mã mục: cấp 1 n*100000, cấp 2 + m*1000, cấp 3 + 10*k; dòng phân cách nhỏ hơn mục đứng sau nó 1';
COMMENT ON COLUMN kveth.menud.pid IS 'Mục cha; NULL ở cấp trên cùng';
COMMENT ON COLUMN kveth.menud.caption IS 'Tên mục; "-" là dòng phân cách nhóm';
COMMENT ON COLUMN kveth.menud.enabled IS '1 = mọi người sử dụng đều thấy';
COMMENT ON COLUMN kveth.menud.baseright IS '1 = mọi người sử dụng đều thấy';
COMMENT ON COLUMN kveth.menud.mnname IS 'Tên thành phần của mục (duy nhất)';
COMMENT ON COLUMN kveth.menud.mnname0 IS 'Tên thành phần của mục cha';
COMMENT ON COLUMN kveth.menud.method IS 'Lệnh của cửa sổ chính mà mục chạy';
COMMENT ON COLUMN kveth.menud.khongsd IS '1 = mục không dùng';
COMMENT ON COLUMN kveth.menud.iconres IS 'Tên ảnh biểu tượng trong tài nguyên chương trình';

-- Rights are rows: a user (group) may use a menu item or report when a row names it.
CREATE TABLE kveth.umenu (
    ma_dv2    varchar(30)  NOT NULL,
    username  varchar(30)  NOT NULL,
    id        bigint       NOT NULL,
    pid       bigint,
    caption   varchar(360),
    enabled   integer,
    baseright smallint,
    mnname    varchar(50),
    mnname0   varchar(50),
    PRIMARY KEY (ma_dv2, username, id)
);
CREATE INDEX umenu_pid ON kveth.umenu (ma_dv2, username, pid);
COMMENT ON TABLE kveth.umenu IS 'Quyền sử dụng mục thực đơn của từng người sử dụng';

CREATE TABLE kveth.ugmenu (
    ma_dv2    varchar(30)  NOT NULL,
    usergname varchar(30)  NOT NULL,
    id        bigint       NOT NULL,
    pid       bigint,
    caption   varchar(360),
    enabled   integer,
    baseright smallint,
    mnname    varchar(50),
    mnname0   varchar(50),
    PRIMARY KEY (ma_dv2, usergname, id)
);
COMMENT ON TABLE kveth.ugmenu IS 'Quyền sử dụng mục thực đơn của từng nhóm người sử dụng';

CREATE TABLE kveth.baocao (
    rid        bigint       NOT NULL PRIMARY KEY,
    pid        bigint,
    rname      varchar(360),
    used       integer,
    dv         integer,
    rtitle     varchar(500),
    rtitle2    varchar(500),
    reporttmp  varchar(255),
    reporttmp2 varchar(255),
    mau_bc     varchar(30),
    mau_so     varchar(100),
    xls        varchar(255),
    id         bigint
);
COMMENT ON TABLE kveth.baocao IS 'Danh mục báo cáo của các nhóm báo cáo (dữ liệu cài đặt)';
COMMENT ON COLUMN kveth.baocao.rid IS 'Mã báo cáo; quyết định màn hình báo cáo được mở';
COMMENT ON COLUMN kveth.baocao.pid IS 'Nhóm báo cáo (30, 40, 50, 60 ...)';
COMMENT ON COLUMN kveth.baocao.rname IS 'Tên hiện trong danh sách; bắt đầu bằng "-" là dòng phân cách';
COMMENT ON COLUMN kveth.baocao.used IS '1 = đang dùng';
COMMENT ON COLUMN kveth.baocao.dv IS 'Loại báo cáo (1, 2, 3)';
COMMENT ON COLUMN kveth.baocao.reporttmp IS 'Tệp mẫu trong thư mục REPORTS';
COMMENT ON COLUMN kveth.baocao.mau_bc IS 'Mã báo cáo (ma_bc)';
COMMENT ON COLUMN kveth.baocao.mau_so IS 'Số hiệu mẫu';
COMMENT ON COLUMN kveth.baocao.xls IS 'Tệp mẫu trong thư mục XLS';

CREATE TABLE kveth.ubaocao (
    ma_dv2   varchar(30)  NOT NULL,
    username varchar(30)  NOT NULL,
    pid      bigint,
    stt      varchar(30),
    rid      bigint       NOT NULL,
    rname    varchar(360),
    enabled2 boolean,
    enabled  integer,
    PRIMARY KEY (ma_dv2, username, rid)
);
COMMENT ON TABLE kveth.ubaocao IS 'Quyền xem báo cáo của từng người sử dụng';

CREATE TABLE kveth.ugbaocao (
    ma_dv2    varchar(30)  NOT NULL,
    usergname varchar(30)  NOT NULL,
    pid       bigint,
    stt       varchar(30),
    rid       bigint       NOT NULL,
    rname     varchar(360),
    enabled2  boolean,
    enabled   integer,
    PRIMARY KEY (ma_dv2, usergname, rid)
);
COMMENT ON TABLE kveth.ugbaocao IS 'Quyền xem báo cáo của từng nhóm người sử dụng';

-- Zero (or NULL) means "no rule": no lockout, no expiry, no time-out until an administrator sets one.
CREATE TABLE kveth.usercfg (
    ma_dv2      varchar(30) NOT NULL PRIMARY KEY,
    so_lanmk    smallint    DEFAULT 0,
    thoi_gianmk smallint    DEFAULT 0,
    mk_lc       boolean     DEFAULT false,
    mk_len      smallint    DEFAULT 1 CHECK (mk_len BETWEEN 1 AND 100),
    mk_uc       boolean     DEFAULT false,
    mk_sc       boolean     DEFAULT false,
    mk_dg       boolean     DEFAULT false,
    apptimeout  smallint    DEFAULT 0
);
COMMENT ON TABLE kveth.usercfg IS 'Chính sách mật khẩu và phiên làm việc của từng đơn vị tổng hợp';
COMMENT ON COLUMN kveth.usercfg.so_lanmk IS 'Số lần nhập sai mật khẩu tối đa (0 = không giới hạn)';
COMMENT ON COLUMN kveth.usercfg.thoi_gianmk IS 'Số ngày phải đổi mật khẩu (0 = không bắt buộc)';
COMMENT ON COLUMN kveth.usercfg.mk_lc IS 'Mật khẩu phải có chữ thường';
COMMENT ON COLUMN kveth.usercfg.mk_len IS 'Độ dài tối thiểu của mật khẩu';
COMMENT ON COLUMN kveth.usercfg.mk_uc IS 'Mật khẩu phải có chữ hoa';
COMMENT ON COLUMN kveth.usercfg.mk_sc IS 'Mật khẩu phải có ký tự đặc biệt';
COMMENT ON COLUMN kveth.usercfg.mk_dg IS 'Mật khẩu phải có chữ số';
COMMENT ON COLUMN kveth.usercfg.apptimeout IS 'Phiên làm việc dài tối đa, phút (0 = không giới hạn)';

CREATE TABLE kveth.sysvar (
    ma_dv2   varchar(30)  NOT NULL,
    nam      integer      NOT NULL,
    varname  varchar(30)  NOT NULL,
    vartype  varchar(2),
    varvalue text,
    PRIMARY KEY (ma_dv2, nam, varname)
);
COMMENT ON TABLE kveth.sysvar IS 'Tham số hệ thống của từng đơn vị tổng hợp theo năm (người ký, địa chỉ, mã chương ...)';
COMMENT ON COLUMN kveth.sysvar.vartype IS 'Kiểu giá trị: S chuỗi, N số, I số nguyên, RG lựa chọn';
COMMENT ON COLUMN kveth.sysvar.varvalue IS 'Giá trị, luôn lưu dạng chuỗi (số dùng dấu chấm thập phân)';
