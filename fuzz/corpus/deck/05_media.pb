

a.wavø