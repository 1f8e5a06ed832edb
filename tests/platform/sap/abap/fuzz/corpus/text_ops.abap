report generated.
constants: c_max type i value 10.
data: c(30) value '  00123 abc', s type string, x type xstring,
      n(6) type n, p type p decimals 3, f type f, t type t, d type d,
      b type i, h type i, len type i, typ(1).
field-symbols: <fs>, <g>.
form getdata tables datatab structure zqdtab1024.
  shift c left deleting leading space.
  shift c left deleting leading '0'.
  shift c right by 2 places. shift c circular. shift c.
  s = c. concatenate s `x` into s respecting blanks.
  assign c to <fs>. <fs>+1(3) = 'zzz'.
  if c cp '*abc*' and c cs 'zz'
     or c co '0123456789 '. clear c. endif.
  if c ca 'xyz' or c na 'q' or c ns 'q' or c np 'q*'. endif.
  p = '-12.345'. c = p. n = p. f = p. len = p.
  p = f * 2 / 3 - 1.
  b = 255. h = -32768. len = b + h. len = 7 div 2. len = 7 mod -2.
  t = '235959'. t = t + 61. d = sy-datum. d = d - 1.
  len = d - '19000101'.
  describe field p length len in byte mode. describe field c type typ.
  len = strlen( c ). x = 'CAFE'. c = x.
  assign component len of structure datatab to <g>.
  if <g> is assigned. len = 1. endif.
  check len > 0.
  datatab-text = c. append datatab.
  move s to datatab-text. append datatab.
endform.
