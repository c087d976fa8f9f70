-- Sessions of the application server, kept so that a restarted server resumes them and its clients go on
-- without a new log-on. The token itself is never stored: only its SHA-256, which the client's token must
-- match. A row goes with log-out, with the end of its session, and with its user.
CREATE TABLE kveth.phienlv (
    token_hash varchar(64)  NOT NULL PRIMARY KEY,
    ma_dv2     varchar(30)  NOT NULL,
    username   varchar(30)  NOT NULL,
    het_han    timestamptz,
    lan_cuoi   timestamptz  NOT NULL DEFAULT now(),
    doi_mk     boolean      NOT NULL DEFAULT false,
    bat_dau    timestamptz  NOT NULL DEFAULT now(),
    FOREIGN KEY (ma_dv2, username) REFERENCES kveth.users (ma_dv2, username) ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX phienlv_lan_cuoi ON kveth.phienlv (lan_cuoi);
CREATE INDEX phienlv_user ON kveth.phienlv (ma_dv2, username);
COMMENT ON TABLE kveth.phienlv IS 'Phiên làm việc đang mở của máy chủ ứng dụng (giữ qua lần khởi động lại máy chủ)';
COMMENT ON COLUMN kveth.phienlv.token_hash IS 'SHA-256 (hệ 16) của mã phiên; mã phiên không được lưu';
COMMENT ON COLUMN kveth.phienlv.het_han IS 'Phiên hết hạn lúc này theo thời gian đóng phiên của đơn vị; NULL là không giới hạn';
COMMENT ON COLUMN kveth.phienlv.lan_cuoi IS 'Lần yêu cầu gần nhất (ghi lại không quá một lần mỗi phút)';
COMMENT ON COLUMN kveth.phienlv.doi_mk IS 'Người sử dụng phải đổi mật khẩu trước khi làm việc tiếp';
