tralato("\u00e9\U0001F600\ud83d\ude00\x41\101\777\q
