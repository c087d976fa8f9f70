-- Report forms: the report function first (it fills the session's temporary tables), then the selects that
-- read them, all in one request.

-- @name qB01TCFunction: B01/BCTC of a unit, a block or all units into tmpb01tc1
-- @rid 150060
select * from kveth.pb01tc(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi)

-- @name qB01TCDVFunction: B01/BCTC sent up by intermediate units into tmpb01tc1
-- @rid 40060
select * from kveth.PB01TCDV(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI)

-- @name qB01TCLines: lines of the financial statement (or the units' rows of a reconciliation) the function prepared
-- @rid 150060,40060,50060,50105,150070,40070,50070,150080,150085,40080,50080,50090,40090,150090,50100,50110,50111,50112,50113,50114,50115,50116,50130
select tmpb01tc1.* from tmpb01tc1 order by ma_ct

