program generated.
data: reccount(11) type n value '0'.
TABLES: TDDAT, TFDIR.
TABLES MARA.
data: begin of content,
begin of 0,
0 like MARA-MATNR,
1 like MARA-MTART,
end of 0,
end of content.
FORM getdata tables datatab structure zqdtab1024.
perform get_0 tables datatab.
append datatab. clear datatab.
data: len(11) type n.
len = strlen( reccount ).
shift len left deleting leading '0'.
concatenate len ':' reccount ':' into datatab-text.
insert datatab index 1.
endform.
FORM processstruct tables datatab structure zqdtab1024 using datastruct.
reccount = reccount + 1.
field-symbols <fs>.
do.
assign component sy-index of structure datastruct to <fs>.
if sy-subrc <> 0. exit. endif.
perform append_data tables datatab using <fs>.
enddo.
endform.
 
form append_data tables dt structure zqdtab1024 using ln.
  statics: index type i value 1.
  data: len(11) type n, buffer(1024), mt,
        width type i, tot type i, idx type i.
  field-symbols: <f1>, <f2>.
  do.
    assign component sy-index of structure ln to <f1>.
    if sy-subrc <> 0. exit. endif.
    describe field <f1> length len.
    describe field <f1> type mt.
    if len > 255.
      idx = sy-index - 1.
      assign component idx of structure ln to <f2>.
      if sy-subrc <> 0. exit. endif.
      len = <f2> - 1.
      shift len left deleting leading '0'.
      width = len + 2 + strlen( len ).
      if width <= 1024. buffer = <f1>. endif.
    else.
      idx = sy-index + 1.
      assign component idx of structure ln to <f2>.
      if sy-subrc = 0.
        describe field <f2> length width.
        if width > 255. continue. endif.
      endif.
      buffer = <f1>.
      if mt = 'I' or mt = 'P' or mt = 'F'.
        shift buffer left deleting leading space.
        len = strlen( buffer ).
      elseif mt = 's' or mt = 'b'.
        len = <f1> - 1. buffer = len.
        shift buffer left deleting leading '0'.
        len = strlen( buffer ).
      elseif mt = 'C' or mt = 'X'.
        len = strlen( buffer ).
      endif.
      shift len left deleting leading '0'.
      width = len + 2 + strlen( len ).
    endif.
    tot = index + width.
    if tot <= 1024.
      concatenate dt-text len ':' buffer ':' into dt-text.
      index = index + width.
    else.
      append dt. clear dt. index = 1.
      if width <= 1024.
        concatenate len ':' buffer ':' into dt-text.
        index = index + width.
      else.
        data: midx type i. midx = 1023 - strlen( len ).
        buffer = <f1>(midx).
        concatenate len ':' buffer into dt-text.
        append dt. clear dt.
        width = width - midx.
        while width > 1024.
          dt-text = <f1>+midx(1024).
          width = width - 1024. midx = midx + 1024.
        endwhile.
        index = width + 1.
        buffer = <f1>+midx.
        concatenate buffer ':' into dt-text.
      endif.
    endif.
  enddo.
endform.
form get_0 tables datatab structure zqdtab1024.
statics: temptab like content-0 occurs 0 with header line.
data requery type i value 1.
statics recordsfound type i value 0.
clear content.
if requery eq 1.
select
MATNR
MTART
from MARA
into table temptab
where
MATNR
 LIKE
'M%'
.
if sy-subrc eq 0.
recordsfound = 1.
else.
recordsfound = 0.
endif.
endif.
loop at temptab.
content-0 = temptab.
perform processstruct tables datatab using content.
endloop.
endform.
.
