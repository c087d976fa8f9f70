-- @name qMenuRights: menu rights of the logged-on user
SELECT id, pid FROM kveth.umenu WHERE ma_dv2 = :PMA_DV2 AND username = :PUSERNAME

-- @name qSessionLimit: session length limit of the unit
SELECT apptimeout FROM kveth.usercfg WHERE ma_dv2 = :pma_dv2

-- @name qReportsAll: reports of a group, for administrators
SELECT * FROM kveth.baocao WHERE pid =:ppid AND used = 1 ORDER BY rid

-- @name qReportsAllOfUnits: units' reports of a group, for administrators
SELECT * FROM kveth.baocao WHERE pid =:ppid AND used = 1 and (dv=1 or dv=3) ORDER BY rid

-- @name qReportsGranted: reports of a group granted to the user
SELECT * FROM kveth.baocao WHERE pid =:ppid AND used = 1
 and exists (select 1 from kveth.ubaocao where ma_dv2=:pma_dv2
                 and username=:pusername and ubaocao.rid=baocao.rid)
 ORDER BY rid

-- @name qReportsGrantedOfUnits: units' reports of a group granted to the user
SELECT * FROM kveth.baocao WHERE pid =:ppid AND used = 1  and (dv=1 or dv=3)
 and exists (select 1 from kveth.ubaocao where ma_dv2=:pma_dv2
                 and username=:pusername and ubaocao.rid=baocao.rid)
 ORDER BY rid
