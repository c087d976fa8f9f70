-- @name qUserReportRights: report rights of a user
select * from ubaocao where ma_dv2=:pma_dv2 and username=:pusername order by rid

-- @name qGroupReportRights: report rights of a group
select * from ugbaocao where ma_dv2=:pma_dv2 and usergname=:pusergname order by rid

-- @name qRightsMenuItems: menu items a right can be given on
SELECT * FROM menud where left(caption, 1)<>'-' ORDER BY  pid, id

-- @name qUserRightsReports: reports a user can be given a right on
SELECT pid, rid as id, rname as caption, 0 as enabled, false as enabled2 FROM baocao WHERE LEFT(baocao.rname, 1) <> '-' AND baocao.used = 1 AND ((baocao.dv = 1) OR (baocao.dv = 3)) AND (baocao.pid IS NULL OR baocao.pid IN (10, 20, 50, 60, 80, 100, 150)) ORDER BY 2

-- @name qGroupRightsReports: reports a group can be given a right on
SELECT pid, rid as id, rname as caption, 0 as enabled, false as enabled2 FROM baocao WHERE LEFT(baocao.rname, 1) <> '-' AND baocao.used = 1 ORDER BY 2

-- @name qGroupUsers: users of a group
SELECT * FROM users WHERE ma_dv2 =:pma_dv2 and usergroup = :pusergroup ORDER BY username
