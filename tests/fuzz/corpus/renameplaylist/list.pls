[playlist]
File1=/m/Alt.mp3
Title1=Alt
File2=a b.mp3
NumberOfEntries=2
