-- Trial-balance reports: the consolidated trial balance, one account across the units, the check.

-- @name qCDTKFunction: trial balance of a unit, a block or all units with accounts to a given level
-- @rid 20010,150010,150012
select * from kveth.pcdtk(:pma_dv2, :pnam, :pqui, :pma_khoi, :pma_dv) pcd
where (char_length(pcd.tk) <= (2 + :pbactk))
order by trong_bang, tk

-- @name qCDTK2Function: trial balance with accounts to a given level
-- @rid 150011
select *  from kveth.PCDTK2(:PMA_DV2, :PNAM, :PQUI, :PMA_KHOI, :PMA_DV) PCD  where (char_length(PCD.TK) <= (2 + :PBACTK)) order by TRONG_BANG, TK

-- @name qB1TKFunction: one account's trial-balance figures per subordinate unit into tmpcdtk
-- @rid 150270
SELECT kveth.pb1tk(:pnam, :pqui, :pma_dv2, :ptk, :pma_khoi) as sl

-- @name qB1TKRows: the units' rows of the account, by unit code
-- @rid 150270
select * from tmpcdtk order by ma_dv

-- @name qB1TKTotals: the account's totals over the units
-- @rid 150270
SELECT sum(CD.DU_NO1) as DU_NO1, sum(CD.DU_CO1) as DU_CO1, sum(CD.PS_NO) as PS_NO, sum(CD.PS_CO) as PS_CO,
       sum(CD.LK_NO) as LK_NO, sum(CD.LK_CO) as LK_CO, sum(CD.DU_NO2) as DU_NO2, sum(CD.DU_CO2) as DU_CO2
from tmpcdtk CD

-- @name qCheckCDTK2Function: trial-balance rows of the units that break a rule
-- @rid 150013
select * from kveth.pcheck_cdtk2(:pma_dv2, :pnam, :pqui)
