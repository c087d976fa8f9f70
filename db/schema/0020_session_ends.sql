-- A session ends everywhere at once. Its row in kveth.phienlv is the truth: every application server sharing
-- the database listens on channel zared4_phien_het and ends, in memory too, a session whose row goes (log-out,
-- time-out, a changed password, a deleted user). A user who is locked or renamed keeps no session.

CREATE FUNCTION kveth.phienlv_notify_end() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    -- tell the listening application servers which session ended (the SHA-256 of its token)
    PERFORM pg_notify('zared4_phien_het', OLD.token_hash);
    RETURN OLD;
END
$$;
COMMENT ON FUNCTION kveth.phienlv_notify_end() IS
    'Báo cho các máy chủ ứng dụng đang nghe kênh zared4_phien_het mã băm của phiên vừa kết thúc';
CREATE TRIGGER phienlv_notify_end AFTER DELETE ON kveth.phienlv
    FOR EACH ROW EXECUTE FUNCTION kveth.phienlv_notify_end();

CREATE FUNCTION kveth.users_end_sessions() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    -- a user who is locked, or whose name or unit changes, keeps no session: they would no longer match him
    IF (coalesce(NEW.khoa, false) AND NOT coalesce(OLD.khoa, false))
       OR NEW.username IS DISTINCT FROM OLD.username OR NEW.ma_dv2 IS DISTINCT FROM OLD.ma_dv2 THEN
        DELETE FROM kveth.phienlv s WHERE s.ma_dv2 = OLD.ma_dv2 AND s.username = OLD.username;
    END IF;
    RETURN NEW;
END
$$;
COMMENT ON FUNCTION kveth.users_end_sessions() IS
    'Kết thúc mọi phiên làm việc của người sử dụng bị khóa hoặc đổi tên đăng nhập, đơn vị';
CREATE TRIGGER users_end_sessions BEFORE UPDATE ON kveth.users
    FOR EACH ROW EXECUTE FUNCTION kveth.users_end_sessions();
