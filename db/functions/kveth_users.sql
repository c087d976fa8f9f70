-- Users, groups, rights and the account policy of a consolidating unit.
-- The application role may not write these tables: every change goes through a function here, which runs as
-- the owner and checks the acting user (pactor). The application server passes the session's own unit and
-- user name; no statement of the program's catalogue calls these functions, so a client cannot choose them.
-- Passwords arrive already hashed (Argon2id): the database never sees a password.

CREATE OR REPLACE FUNCTION kveth.puser_isadmin(pma_dv2 text, pactor text) RETURNS boolean
LANGUAGE plpgsql STABLE SET search_path = kveth, pg_temp AS $$
BEGIN
    -- administrators are the users marked useradmin or dev, as the database holds them now
    RETURN EXISTS (SELECT 1 FROM kveth.users u
                    WHERE u.ma_dv2 = pma_dv2 AND u.username = pactor AND (u.useradmin = 1 OR u.dev = 1));
END
$$;
COMMENT ON FUNCTION kveth.puser_isadmin(text, text) IS
    'Đúng khi người sử dụng pactor của đơn vị pma_dv2 là quản trị hệ thống (useradmin = 1 hoặc dev = 1)';

CREATE OR REPLACE FUNCTION kveth.puser_requireadmin(pma_dv2 text, pactor text) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = kveth, pg_temp AS $$
BEGIN
    -- refuse the caller's action unless the acting user is an administrator
    IF NOT kveth.puser_isadmin(pma_dv2, pactor) THEN
        RAISE EXCEPTION 'Không có quyền sử dụng chức năng này' USING ERRCODE = 'insufficient_privilege';
    END IF;
END
$$;
COMMENT ON FUNCTION kveth.puser_requireadmin(text, text) IS
    'Báo lỗi "Không có quyền sử dụng chức năng này" khi pactor không phải quản trị hệ thống của đơn vị';

CREATE OR REPLACE FUNCTION kveth.puser_endsessions(pma_dv2 text, pusername text, pkeep text) RETURNS void
LANGUAGE plpgsql SET search_path = kveth, pg_temp AS $$
BEGIN
    -- end every session of the user but pkeep (the SHA-256 of the token of the session to keep, or NULL)
    DELETE FROM kveth.phienlv s
     WHERE s.ma_dv2 = pma_dv2 AND s.username = pusername AND s.token_hash IS DISTINCT FROM pkeep;
END
$$;
COMMENT ON FUNCTION kveth.puser_endsessions(text, text, text) IS
    'Kết thúc mọi phiên làm việc của người sử dụng pusername, trừ phiên có mã băm pkeep (NULL: mọi phiên)';

-- A new password ends the user's other sessions: the caller's own session (pkeep) stays.
DROP FUNCTION IF EXISTS kveth.puser_save(text, text, text, text, text, smallint, text);
CREATE OR REPLACE FUNCTION kveth.puser_save(pma_dv2 text, pactor text, poldname text, pusername text,
                                            pho_ten text, puseradmin smallint, ppwhash text, pkeep text)
RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = kveth, pg_temp AS $$
DECLARE
    is_admin constant boolean := kveth.puser_isadmin(pma_dv2, pactor);
    new_name constant text := btrim(coalesce(pusername, ''));
    full_name constant text := btrim(coalesce(pho_ten, ''));
    new_hash constant text := nullif(ppwhash, '');
    stored kveth.users%ROWTYPE;
    saved_id bigint;
BEGIN
    -- add a user (administrators only) or change one: administrators any user but a developer's, others
    -- only their own full name and password
    IF poldname IS NULL THEN
        PERFORM kveth.puser_requireadmin(pma_dv2, pactor);
    ELSE
        SELECT * INTO stored FROM kveth.users u WHERE u.ma_dv2 = pma_dv2 AND u.username = poldname FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Người sử  dụng % không có', poldname USING ERRCODE = 'no_data_found';
        END IF;
        IF stored.dev = 1 OR (NOT is_admin AND poldname <> pactor) THEN
            RAISE EXCEPTION 'Không sửa được người sử dụng này' USING ERRCODE = 'insufficient_privilege';
        END IF;
        IF NOT is_admin AND (new_name <> poldname OR coalesce(puseradmin, 0) <> coalesce(stored.useradmin, 0)) THEN
            RAISE EXCEPTION 'Không có quyền sử dụng chức năng này' USING ERRCODE = 'insufficient_privilege';
        END IF;
    END IF;
    IF new_name = '' THEN
        RAISE EXCEPTION 'Chưa vào tên đăng nhập' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF full_name = '' THEN
        RAISE EXCEPTION 'Chưa nhập họ và tên' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF poldname IS NULL AND new_hash IS NULL THEN
        RAISE EXCEPTION 'Chưa nhập mật khẩu' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF new_name IS DISTINCT FROM poldname
       AND EXISTS (SELECT 1 FROM kveth.users u WHERE u.ma_dv2 = pma_dv2 AND u.username = new_name) THEN
        RAISE EXCEPTION 'Người sử dụng % đã có', new_name USING ERRCODE = 'unique_violation';
    END IF;

    IF poldname IS NULL THEN
        -- Rights rows left under this name by an account removed long ago must not pass to the new user.
        DELETE FROM kveth.umenu r WHERE r.ma_dv2 = pma_dv2 AND r.username = new_name;
        DELETE FROM kveth.ubaocao r WHERE r.ma_dv2 = pma_dv2 AND r.username = new_name;
        INSERT INTO kveth.users (ma_dv2, username, ho_ten, useradmin, userpass, dev, hmd5, pwhash, sai_mk, khoa,
                                 ngay_doimk)
        VALUES (pma_dv2, new_name, full_name, CASE WHEN puseradmin = 1 THEN 1 ELSE 0 END, '', 0, NULL, new_hash,
                0, false, now())
        RETURNING userid INTO saved_id;
        RETURN saved_id;
    END IF;

    IF new_name <> poldname THEN
        -- The session of the renamed account would no longer match any user.
        IF poldname = pactor THEN
            RAISE EXCEPTION 'Không đổi được tên đăng nhập của người đang sử dụng chương trình'
                USING ERRCODE = 'invalid_parameter_value';
        END IF;
        DELETE FROM kveth.umenu r WHERE r.ma_dv2 = pma_dv2 AND r.username = new_name;
        DELETE FROM kveth.ubaocao r WHERE r.ma_dv2 = pma_dv2 AND r.username = new_name;
        UPDATE kveth.umenu r SET username = new_name WHERE r.ma_dv2 = pma_dv2 AND r.username = poldname;
        UPDATE kveth.ubaocao r SET username = new_name WHERE r.ma_dv2 = pma_dv2 AND r.username = poldname;
    END IF;
    -- A new password also lifts a lock and restarts the password's age.
    UPDATE kveth.users u
       SET username = new_name, ho_ten = full_name, useradmin = CASE WHEN puseradmin = 1 THEN 1 ELSE 0 END,
           userpass = '',
           pwhash = coalesce(new_hash, u.pwhash),
           hmd5 = CASE WHEN new_hash IS NULL THEN u.hmd5 END,
           sai_mk = CASE WHEN new_hash IS NULL THEN u.sai_mk ELSE 0 END,
           khoa = CASE WHEN new_hash IS NULL THEN u.khoa ELSE false END,
           ngay_doimk = CASE WHEN new_hash IS NULL THEN u.ngay_doimk ELSE now() END
     WHERE u.ma_dv2 = pma_dv2 AND u.username = poldname;
    IF new_hash IS NOT NULL THEN
        PERFORM kveth.puser_endsessions(pma_dv2, new_name, CASE WHEN poldname = pactor THEN pkeep END);
    END IF;
    RETURN stored.userid;
END
$$;
COMMENT ON FUNCTION kveth.puser_save(text, text, text, text, text, smallint, text, text) IS
    'Thêm (poldname NULL) hoặc sửa người sử dụng của đơn vị pma_dv2 thay mặt người sử dụng pactor: chỉ quản trị '
    'hệ thống được thêm, sửa người khác, đổi tên đăng nhập và quyền quản trị; không ai sửa được tài khoản dev. '
    'ppwhash là băm Argon2id của mật khẩu mới (NULL: giữ mật khẩu cũ); đặt mật khẩu mới thì mở khóa tài khoản và '
    'kết thúc các phiên làm việc khác của người đó (giữ phiên pkeep của chính pactor). Đổi tên đăng nhập thì quyền '
    'của người sử dụng đi theo, các phiên làm việc của người đó kết thúc. Trả về userid.';

CREATE OR REPLACE FUNCTION kveth.puser_firstadmin(pma_dv2 text, pusername text, pho_ten text, ppwhash text)
RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = kveth, pg_temp AS $$
DECLARE
    new_name constant text := btrim(coalesce(pusername, ''));
    saved_id bigint;
BEGIN
    -- the administrator of a new installation, while the database holds no user at all
    -- Two first starts at once must not both get in.
    LOCK TABLE kveth.users IN SHARE ROW EXCLUSIVE MODE;
    IF EXISTS (SELECT 1 FROM kveth.users) THEN
        RAISE EXCEPTION 'Chương trình đã có người quản trị, hãy đăng nhập' USING ERRCODE = 'unique_violation';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM public.dmdv d WHERE d.ma_dv2 = pma_dv2) THEN
        RAISE EXCEPTION 'Đơn vị % không có', pma_dv2 USING ERRCODE = 'no_data_found';
    END IF;
    IF new_name = '' THEN
        RAISE EXCEPTION 'Chưa vào tên đăng nhập' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF coalesce(ppwhash, '') = '' THEN
        RAISE EXCEPTION 'Chưa nhập mật khẩu' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    INSERT INTO kveth.users (ma_dv2, username, ho_ten, useradmin, userpass, dev, hmd5, pwhash, sai_mk, khoa,
                             ngay_doimk)
    VALUES (pma_dv2, new_name, coalesce(nullif(btrim(pho_ten), ''), new_name), 1, '', 0, NULL, ppwhash, 0, false,
            now())
    RETURNING userid INTO saved_id;
    RETURN saved_id;
END
$$;
COMMENT ON FUNCTION kveth.puser_firstadmin(text, text, text, text) IS
    'Tạo người quản trị (useradmin = 1) đầu tiên của cài đặt mới, khi cơ sở dữ liệu chưa có người sử dụng nào; '
    'ppwhash là băm Argon2id của mật khẩu. Đã có người sử dụng thì báo lỗi và không tạo gì. Trả về userid.';

DROP FUNCTION IF EXISTS kveth.puser_setpass(text, text, text, text);
CREATE OR REPLACE FUNCTION kveth.puser_setpass(pma_dv2 text, pactor text, pusername text, ppwhash text,
                                               pkeep text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = kveth, pg_temp AS $$
DECLARE
    target kveth.users%ROWTYPE;
BEGIN
    -- set a user's password: one's own, or as an administrator anyone's but a developer's
    SELECT * INTO target FROM kveth.users u WHERE u.ma_dv2 = pma_dv2 AND u.username = pusername FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Người sử  dụng % không có', pusername USING ERRCODE = 'no_data_found';
    END IF;
    IF pusername <> pactor THEN
        PERFORM kveth.puser_requireadmin(pma_dv2, pactor);
        IF target.dev = 1 THEN
            RAISE EXCEPTION 'Không sửa được người sử dụng này' USING ERRCODE = 'insufficient_privilege';
        END IF;
    END IF;
    IF coalesce(ppwhash, '') = '' THEN
        RAISE EXCEPTION 'Chưa nhập mật khẩu' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    UPDATE kveth.users u
       SET pwhash = ppwhash, hmd5 = NULL, userpass = '', sai_mk = 0, khoa = false, ngay_doimk = now()
     WHERE u.ma_dv2 = pma_dv2 AND u.username = pusername;
    PERFORM kveth.puser_endsessions(pma_dv2, pusername, CASE WHEN pusername = pactor THEN pkeep END);
END
$$;
COMMENT ON FUNCTION kveth.puser_setpass(text, text, text, text, text) IS
    'Đặt mật khẩu (băm Argon2id ppwhash) cho người sử dụng pusername: chính mình, hoặc quản trị hệ thống đặt cho '
    'người khác (trừ tài khoản dev). Mở khóa tài khoản, tính lại tuổi mật khẩu từ hôm nay và kết thúc các phiên '
    'làm việc khác của người đó (người tự đổi mật khẩu giữ phiên pkeep của mình).';

CREATE OR REPLACE FUNCTION kveth.puser_delete(pma_dv2 text, pactor text, pusername text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = kveth, pg_temp AS $$
DECLARE
    target kveth.users%ROWTYPE;
BEGIN
    -- delete a user with the user's rights (administrators only, never a developer's account)
    PERFORM kveth.puser_requireadmin(pma_dv2, pactor);
    SELECT * INTO target FROM kveth.users u WHERE u.ma_dv2 = pma_dv2 AND u.username = pusername FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Người sử  dụng % không có', pusername USING ERRCODE = 'no_data_found';
    END IF;
    IF target.dev = 1 THEN
        RAISE EXCEPTION 'Không xóa được người sử dụng này' USING ERRCODE = 'insufficient_privilege';
    END IF;
    DELETE FROM kveth.umenu r WHERE r.ma_dv2 = pma_dv2 AND r.username = pusername;
    DELETE FROM kveth.ubaocao r WHERE r.ma_dv2 = pma_dv2 AND r.username = pusername;
    DELETE FROM kveth.users u WHERE u.ma_dv2 = pma_dv2 AND u.username = pusername;
END
$$;
COMMENT ON FUNCTION kveth.puser_delete(text, text, text) IS
    'Xóa người sử dụng pusername cùng quyền thực đơn và báo cáo của người đó; chỉ quản trị hệ thống, không xóa '
    'được tài khoản dev.';

CREATE OR REPLACE FUNCTION kveth.pgroup_save(pma_dv2 text, pactor text, poldcode text, pma_hieu text,
                                             pten_hieu text, pisadmin smallint) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = kveth, pg_temp AS $$
DECLARE
    new_code constant text := btrim(coalesce(pma_hieu, ''));
    description constant text := btrim(coalesce(pten_hieu, ''));
BEGIN
    -- add or change a user group (administrators only); a renamed group keeps its users and rights
    PERFORM kveth.puser_requireadmin(pma_dv2, pactor);
    IF poldcode IS NOT NULL THEN
        PERFORM 1 FROM kveth.usergroups g WHERE g.ma_dv2 = pma_dv2 AND g.ma_hieu = poldcode FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Nhóm NSD % không có', poldcode USING ERRCODE = 'no_data_found';
        END IF;
    END IF;
    IF new_code = '' THEN
        RAISE EXCEPTION 'Chưa vào nhóm người sử dụng' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF description = '' THEN
        RAISE EXCEPTION 'Chưa nhập diễn giải' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF new_code IS DISTINCT FROM poldcode
       AND EXISTS (SELECT 1 FROM kveth.usergroups g WHERE g.ma_dv2 = pma_dv2 AND g.ma_hieu = new_code) THEN
        RAISE EXCEPTION 'Nhóm NSD % đã có', new_code USING ERRCODE = 'unique_violation';
    END IF;

    IF poldcode IS NULL THEN
        DELETE FROM kveth.ugmenu r WHERE r.ma_dv2 = pma_dv2 AND r.usergname = new_code;
        DELETE FROM kveth.ugbaocao r WHERE r.ma_dv2 = pma_dv2 AND r.usergname = new_code;
        INSERT INTO kveth.usergroups (ma_dv2, ma_hieu, ten_hieu, isadmin, ug_sys)
        VALUES (pma_dv2, new_code, description, CASE WHEN pisadmin = 1 THEN 1 ELSE 0 END, 0);
        RETURN;
    END IF;
    IF new_code <> poldcode THEN
        DELETE FROM kveth.ugmenu r WHERE r.ma_dv2 = pma_dv2 AND r.usergname = new_code;
        DELETE FROM kveth.ugbaocao r WHERE r.ma_dv2 = pma_dv2 AND r.usergname = new_code;
        UPDATE kveth.ugmenu r SET usergname = new_code WHERE r.ma_dv2 = pma_dv2 AND r.usergname = poldcode;
        UPDATE kveth.ugbaocao r SET usergname = new_code WHERE r.ma_dv2 = pma_dv2 AND r.usergname = poldcode;
        UPDATE kveth.users u SET usergroup = new_code WHERE u.ma_dv2 = pma_dv2 AND u.usergroup = poldcode;
    END IF;
    UPDATE kveth.usergroups g
       SET ma_hieu = new_code, ten_hieu = description, isadmin = CASE WHEN pisadmin = 1 THEN 1 ELSE 0 END
     WHERE g.ma_dv2 = pma_dv2 AND g.ma_hieu = poldcode;
END
$$;
COMMENT ON FUNCTION kveth.pgroup_save(text, text, text, text, text, smallint) IS
    'Thêm (poldcode NULL) hoặc sửa nhóm người sử dụng của đơn vị pma_dv2; chỉ quản trị hệ thống. Đổi mã nhóm thì '
    'người sử dụng và quyền của nhóm đi theo; ug_sys không đổi.';

CREATE OR REPLACE FUNCTION kveth.pgroup_delete(pma_dv2 text, pactor text, pma_hieu text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = kveth, pg_temp AS $$
DECLARE
    grp kveth.usergroups%ROWTYPE;
    members text[];
BEGIN
    -- delete a user group together with all its users and their rights (administrators only)
    PERFORM kveth.puser_requireadmin(pma_dv2, pactor);
    SELECT * INTO grp FROM kveth.usergroups g WHERE g.ma_dv2 = pma_dv2 AND g.ma_hieu = pma_hieu FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Nhóm NSD % không có', pma_hieu USING ERRCODE = 'no_data_found';
    END IF;
    IF grp.ug_sys = 1 THEN
        RAISE EXCEPTION 'Không xóa được nhóm NSD này' USING ERRCODE = 'insufficient_privilege';
    END IF;
    -- Locked so that nobody joins or leaves the group while it goes.
    PERFORM 1 FROM kveth.users u WHERE u.ma_dv2 = pma_dv2 AND u.usergroup = pma_hieu FOR UPDATE;
    IF EXISTS (SELECT 1 FROM kveth.users u WHERE u.ma_dv2 = pma_dv2 AND u.usergroup = pma_hieu AND u.dev = 1) THEN
        RAISE EXCEPTION 'Không xóa được nhóm NSD này: nhóm có tài khoản của người phát triển'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    SELECT coalesce(array_agg(u.username), '{}') INTO members
      FROM kveth.users u WHERE u.ma_dv2 = pma_dv2 AND u.usergroup = pma_hieu;
    DELETE FROM kveth.umenu r WHERE r.ma_dv2 = pma_dv2 AND r.username = ANY (members);
    DELETE FROM kveth.ubaocao r WHERE r.ma_dv2 = pma_dv2 AND r.username = ANY (members);
    DELETE FROM kveth.users u WHERE u.ma_dv2 = pma_dv2 AND u.username = ANY (members);
    DELETE FROM kveth.ugmenu r WHERE r.ma_dv2 = pma_dv2 AND r.usergname = pma_hieu;
    DELETE FROM kveth.ugbaocao r WHERE r.ma_dv2 = pma_dv2 AND r.usergname = pma_hieu;
    DELETE FROM kveth.usergroups g WHERE g.ma_dv2 = pma_dv2 AND g.ma_hieu = pma_hieu;
    RETURN cardinality(members);
END
$$;
COMMENT ON FUNCTION kveth.pgroup_delete(text, text, text) IS
    'Xóa nhóm người sử dụng pma_hieu cùng toàn bộ người sử dụng thuộc nhóm và quyền của họ, trong một giao dịch; '
    'chỉ quản trị hệ thống; không xóa được nhóm ug_sys = 1 hay nhóm có tài khoản dev. Trả về số người sử dụng đã xóa.';

CREATE OR REPLACE FUNCTION kveth.prights_save(pma_dv2 text, pactor text, pkind text, powner text,
                                              pgrant bigint[], prevoke bigint[],
                                              OUT pinserted integer, OUT pdeleted integer)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = kveth, pg_temp AS $$
DECLARE
    grant_ids constant bigint[] := coalesce(pgrant, '{}');
    revoke_ids constant bigint[] := coalesce(prevoke, '{}');
    for_user constant boolean := pkind IN ('umenu', 'ubaocao');
    on_menu constant boolean := pkind IN ('umenu', 'ugmenu');
    owner_dev smallint;
    missing_id bigint;
BEGIN
    -- grant the menu items or reports pgrant and take away prevoke, for one user or group (administrators only)
    PERFORM kveth.puser_requireadmin(pma_dv2, pactor);
    IF pkind IS NULL OR pkind NOT IN ('umenu', 'ubaocao', 'ugmenu', 'ugbaocao') THEN
        RAISE EXCEPTION 'Loại quyền % không có', coalesce(pkind, '(trống)') USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF for_user THEN
        SELECT u.dev INTO owner_dev FROM kveth.users u WHERE u.ma_dv2 = pma_dv2 AND u.username = powner;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Người sử  dụng % không có', powner USING ERRCODE = 'no_data_found';
        END IF;
        IF owner_dev = 1 THEN
            RAISE EXCEPTION 'Không sửa được người sử dụng này' USING ERRCODE = 'insufficient_privilege';
        END IF;
    ELSIF NOT EXISTS (SELECT 1 FROM kveth.usergroups g WHERE g.ma_dv2 = pma_dv2 AND g.ma_hieu = powner) THEN
        RAISE EXCEPTION 'Nhóm NSD % không có', powner USING ERRCODE = 'no_data_found';
    END IF;
    IF grant_ids && revoke_ids THEN
        RAISE EXCEPTION 'Một mục không thể vừa được cấp vừa bị bỏ quyền' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF on_menu THEN
        SELECT min(g) INTO missing_id FROM unnest(grant_ids) g WHERE NOT EXISTS (SELECT 1 FROM kveth.menud m WHERE m.id = g);
        IF missing_id IS NOT NULL THEN
            RAISE EXCEPTION 'Mục thực đơn % không có', missing_id USING ERRCODE = 'no_data_found';
        END IF;
    ELSE
        SELECT min(g) INTO missing_id FROM unnest(grant_ids) g WHERE NOT EXISTS (SELECT 1 FROM kveth.baocao b WHERE b.rid = g);
        IF missing_id IS NOT NULL THEN
            RAISE EXCEPTION 'Báo cáo % không có', missing_id USING ERRCODE = 'no_data_found';
        END IF;
    END IF;

    -- A right already held stays as it is; granting it again changes nothing.
    CASE pkind
    WHEN 'umenu' THEN
        DELETE FROM kveth.umenu r WHERE r.ma_dv2 = pma_dv2 AND r.username = powner AND r.id = ANY (revoke_ids);
        GET DIAGNOSTICS pdeleted = ROW_COUNT;
        INSERT INTO kveth.umenu (ma_dv2, username, id, pid, caption, enabled, mnname, mnname0)
        SELECT pma_dv2, powner, m.id, m.pid, m.caption, 1, m.mnname, m.mnname0
          FROM kveth.menud m WHERE m.id = ANY (grant_ids)
        ON CONFLICT DO NOTHING;
        GET DIAGNOSTICS pinserted = ROW_COUNT;
    WHEN 'ugmenu' THEN
        DELETE FROM kveth.ugmenu r WHERE r.ma_dv2 = pma_dv2 AND r.usergname = powner AND r.id = ANY (revoke_ids);
        GET DIAGNOSTICS pdeleted = ROW_COUNT;
        INSERT INTO kveth.ugmenu (ma_dv2, usergname, id, pid, caption, enabled, mnname, mnname0)
        SELECT pma_dv2, powner, m.id, m.pid, m.caption, 1, m.mnname, m.mnname0
          FROM kveth.menud m WHERE m.id = ANY (grant_ids)
        ON CONFLICT DO NOTHING;
        GET DIAGNOSTICS pinserted = ROW_COUNT;
    WHEN 'ubaocao' THEN
        DELETE FROM kveth.ubaocao r WHERE r.ma_dv2 = pma_dv2 AND r.username = powner AND r.rid = ANY (revoke_ids);
        GET DIAGNOSTICS pdeleted = ROW_COUNT;
        INSERT INTO kveth.ubaocao (ma_dv2, username, pid, rid, rname, enabled)
        SELECT pma_dv2, powner, b.pid, b.rid, b.rname, 1
          FROM kveth.baocao b WHERE b.rid = ANY (grant_ids)
        ON CONFLICT DO NOTHING;
        GET DIAGNOSTICS pinserted = ROW_COUNT;
    ELSE
        DELETE FROM kveth.ugbaocao r WHERE r.ma_dv2 = pma_dv2 AND r.usergname = powner AND r.rid = ANY (revoke_ids);
        GET DIAGNOSTICS pdeleted = ROW_COUNT;
        INSERT INTO kveth.ugbaocao (ma_dv2, usergname, pid, rid, rname, enabled)
        SELECT pma_dv2, powner, b.pid, b.rid, b.rname, 1
          FROM kveth.baocao b WHERE b.rid = ANY (grant_ids)
        ON CONFLICT DO NOTHING;
        GET DIAGNOSTICS pinserted = ROW_COUNT;
    END CASE;
END
$$;
COMMENT ON FUNCTION kveth.prights_save(text, text, text, text, bigint[], bigint[]) IS
    'Ghi thay đổi quyền của một người sử dụng hoặc nhóm (pkind: umenu, ubaocao, ugmenu, ugbaocao): cấp các mục '
    'pgrant (tên và mục cha lấy từ menud/baocao), bỏ các mục prevoke, trong một giao dịch; quyền đã có giữ nguyên. '
    'Chỉ quản trị hệ thống; không sửa quyền của tài khoản dev. Trả về số dòng đã thêm và đã xóa.';

CREATE OR REPLACE FUNCTION kveth.ppolicy_save(pma_dv2 text, pactor text, pso_lanmk integer,
                                              pthoi_gianmk integer, pmk_len integer, pmk_uc boolean,
                                              pmk_lc boolean, pmk_dg boolean, pmk_sc boolean,
                                              papptimeout integer) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = kveth, pg_temp AS $$
BEGIN
    -- store the unit's password and session policy (administrators only)
    PERFORM kveth.puser_requireadmin(pma_dv2, pactor);
    IF pmk_len IS NULL OR pmk_len NOT BETWEEN 1 AND 100 THEN
        RAISE EXCEPTION 'Độ dài tối thiểu của mật khẩu phải từ 1 đến 100' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF pso_lanmk IS NULL OR pso_lanmk NOT BETWEEN 0 AND 32767 THEN
        RAISE EXCEPTION 'Số lần nhập mật khẩu sai phải từ 0 đến 32767' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF pthoi_gianmk IS NULL OR pthoi_gianmk NOT BETWEEN 0 AND 32767 THEN
        RAISE EXCEPTION 'Số ngày phải đổi mật khẩu phải từ 0 đến 32767' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF papptimeout IS NULL OR papptimeout NOT BETWEEN 0 AND 32767 THEN
        RAISE EXCEPTION 'Thời gian phiên làm việc phải từ 0 đến 32767 phút' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    INSERT INTO kveth.usercfg AS c (ma_dv2, so_lanmk, thoi_gianmk, mk_lc, mk_len, mk_uc, mk_sc, mk_dg, apptimeout)
    VALUES (pma_dv2, pso_lanmk, pthoi_gianmk, coalesce(pmk_lc, false), pmk_len, coalesce(pmk_uc, false),
            coalesce(pmk_sc, false), coalesce(pmk_dg, false), papptimeout)
    ON CONFLICT (ma_dv2) DO UPDATE
       SET so_lanmk = excluded.so_lanmk, thoi_gianmk = excluded.thoi_gianmk, mk_lc = excluded.mk_lc,
           mk_len = excluded.mk_len, mk_uc = excluded.mk_uc, mk_sc = excluded.mk_sc, mk_dg = excluded.mk_dg,
           apptimeout = excluded.apptimeout;
END
$$;
COMMENT ON FUNCTION kveth.ppolicy_save(text, text, integer, integer, integer, boolean, boolean, boolean, boolean, integer) IS
    'Ghi chính sách mật khẩu và thời gian phiên làm việc (usercfg) của đơn vị pma_dv2; chỉ quản trị hệ thống.';

CREATE OR REPLACE FUNCTION kveth.plogon_failed(pma_dv2 text, pusername text) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = kveth, pg_temp AS $$
DECLARE
    locked boolean;
BEGIN
    -- count a wrong password; the account locks when the unit's so_lanmk wrong passwords follow in a row
    UPDATE kveth.users u
       SET sai_mk = coalesce(u.sai_mk, 0) + 1,
           khoa = coalesce(u.khoa, false)
                  OR coalesce((SELECT c.so_lanmk FROM kveth.usercfg c WHERE c.ma_dv2 = pma_dv2), 0)
                     BETWEEN 1 AND coalesce(u.sai_mk, 0) + 1
     WHERE u.ma_dv2 = pma_dv2 AND u.username = pusername
    RETURNING u.khoa INTO locked;
    RETURN coalesce(locked, false);
END
$$;
COMMENT ON FUNCTION kveth.plogon_failed(text, text) IS
    'Ghi nhận một lần nhập sai mật khẩu của pusername; khóa tài khoản khi số lần sai liên tiếp đạt so_lanmk '
    '(0: không khóa). Trả về true khi tài khoản đã bị khóa.';

DROP FUNCTION IF EXISTS kveth.plogon_succeeded(text, text, text);
CREATE OR REPLACE FUNCTION kveth.plogon_succeeded(pma_dv2 text, pusername text, pcredential text,
                                                  plegacyhash text) RETURNS smallint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = kveth, pg_temp AS $$
DECLARE
    stored kveth.users%ROWTYPE;
BEGIN
    -- after a right password: 0 when the user still holds the credential checked (pcredential: the pwhash, or
    -- the legacy hmd5), 1 when it changed or the user went meanwhile, 2 when he was locked meanwhile. On 0 the
    -- count of wrong ones starts again, the password's age is known from now on when it was not, and an
    -- account still on the legacy MD5 value gets its Argon2id hash (plegacyhash). The row stays locked until
    -- the caller's transaction ends, so that a lock or a new password comes before or after its session, whole.
    SELECT * INTO stored FROM kveth.users u WHERE u.ma_dv2 = pma_dv2 AND u.username = pusername
       FOR NO KEY UPDATE;
    IF NOT FOUND OR coalesce(stored.pwhash, stored.hmd5) IS DISTINCT FROM pcredential THEN
        RETURN 1;
    END IF;
    IF coalesce(stored.khoa, false) THEN
        RETURN 2;
    END IF;
    UPDATE kveth.users u
       SET sai_mk = 0,
           ngay_doimk = coalesce(u.ngay_doimk, now()),
           pwhash = CASE WHEN u.pwhash IS NULL AND plegacyhash IS NOT NULL THEN plegacyhash ELSE u.pwhash END,
           hmd5 = CASE WHEN u.pwhash IS NULL AND plegacyhash IS NOT NULL THEN NULL ELSE u.hmd5 END
     WHERE u.ma_dv2 = pma_dv2 AND u.username = pusername
       AND (coalesce(u.sai_mk, 0) <> 0 OR u.ngay_doimk IS NULL OR (u.pwhash IS NULL AND plegacyhash IS NOT NULL));
    RETURN 0;
END
$$;
COMMENT ON FUNCTION kveth.plogon_succeeded(text, text, text, text) IS
    'Sau một lần đăng nhập đúng: trả về 0 khi người sử dụng vẫn giữ mật khẩu vừa kiểm tra (pcredential), 1 khi '
    'mật khẩu đã đổi hoặc người sử dụng không còn, 2 khi tài khoản vừa bị khóa. Khi 0: đặt lại số lần nhập sai, '
    'bắt đầu tính tuổi mật khẩu nếu chưa có, và thay giá trị MD5 cũ bằng băm Argon2id plegacyhash khi tài khoản '
    'chưa có pwhash.';
