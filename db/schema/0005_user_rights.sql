-- Users, groups, rights and the account policy change only through the functions of
-- functions/kveth_users.sql, which check who is acting; the application role may read these tables only.
REVOKE INSERT, UPDATE, DELETE, TRUNCATE
    ON kveth.users, kveth.usergroups, kveth.umenu, kveth.ugmenu, kveth.ubaocao, kveth.ugbaocao, kveth.usercfg
    FROM zared4_app;

-- A group's users are looked up when the group is renamed or deleted.
CREATE INDEX users_usergroup ON kveth.users (ma_dv2, usergroup);
