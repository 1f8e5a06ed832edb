program generated.
data: reccount(11) type n value '0'.
TABLES: TDDAT, TFDIR.
TABLES DBTAB.
data: begin of content,
begin of 0,
0(12) type C,
1a type i,
1(600) type C,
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
  data: midx type i, room type i, pos type i.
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
      width = <f2>.
      if width > len. width = len. endif.
      if width < 0. width = 0. endif.
      len = width.
      shift len left deleting leading '0'.
      room = strlen( len ) + 1.
      pos = index + room.
      if pos > 1025. append dt. clear dt. index = 1. endif.
      concatenate dt-text len ':' into dt-text.
      index = index + room.
      midx = 0.
      while width > 0.
        if index > 1024. append dt. clear dt. index = 1. endif.
        room = 1025 - index.
        if room > width. room = width. endif.
        pos = index - 1.
        dt-text+pos(room) = <f1>+midx(room).
        midx = midx + room. width = width - room. index = index + room.
      endwhile.
      if index > 1024. append dt. clear dt. index = 1. endif.
      pos = index - 1.
      dt-text+pos(1) = ':'.
      index = index + 1.
      continue.
    else.
      idx = sy-index + 1.
      assign component idx of structure ln to <f2>.
      if sy-subrc = 0.
        describe field <f2> length width.
        if width > 255. continue. endif.
      endif.
      buffer = <f1>.
      if mt = 'I' or mt = 'P' or mt = 'F' or mt = 's' or mt = 'b'.
        shift buffer left deleting leading space.
        len = strlen( buffer ).
      else.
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
      concatenate len ':' buffer ':' into dt-text.
      index = index + width.
    endif.
  enddo.
endform.
form get_0 tables datatab structure zqdtab1024.
statics: temptab like content-0 occurs 0 with header line.
data requery type i value 1.
statics recordsfound type i value 0.
data: SRTFD like DBTAB-SRTFD.
statics: begin of clustkey occurs 0,
0(12) type C,
end of clustkey.
statics firstrun type i value 1.
data: begin of clustdata
,
field1(600) type C,
end of clustdata.
clear content.
if firstrun = 1. firstrun = 0.
SELECT DISTINCT SRTFD from DBTAB into SRTFD
WHERE RELID EQ 'XY'.
  append SRTFD to clustkey.
endselect.
endif.
if requery eq 1.
refresh temptab.
loop at clustkey
.
clear clustdata.
IMPORT
PIECE
TO CLUSTDATA
FROM DATABASE DBTAB(XY)
ID CLUSTKEY.
if sy-subrc <> 0. continue. endif.
.
temptab-0 = clustkey-0.
temptab-1a = strlen( clustdata-field1 ).
temptab-1 = clustdata-field1.
append temptab.
endloop.
describe table temptab lines recordsfound.
endif.
loop at temptab.
content-0 = temptab.
perform processstruct tables datatab using content.
endloop.
endform.
.
